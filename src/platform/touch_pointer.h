#pragma once
// Fingers as the pointer, for the editor on a phone: one finger presses, drags and releases
// exactly as the mouse does, and a two-finger pinch turns the wheel (spreading zooms in).
// While one lives the backend leaves fingers to it; keep one per display root at a time.

#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/signal.h"

namespace halvo {

class DisplayRoot;
struct TouchEvent;

class TouchPointer {
public:
    // How far, in window pixels, the two fingers of a pinch must spread or close for one turn
    // of the wheel: about a third of a thumb's sweep, so a deliberate pinch makes a few steps.
    static constexpr double PINCHSTEP = 48;

    explicit TouchPointer(DisplayRoot& root);
    ~TouchPointer();
    TouchPointer(const TouchPointer&) = delete;
    TouchPointer& operator=(const TouchPointer&) = delete;

private:
    struct Finger {
        int64_t id;
        Point at;
    };
    void touchBegin(const TouchEvent& t);
    void touchMove(const TouchEvent& t);
    void touchEnd(const TouchEvent& t);
    double spread() const;
    Finger* find(int64_t id);

    DisplayRoot& root_;
    // The fingers down, in the order they came, two at most.
    std::vector<Finger> fingers_;
    // A pinch began since all fingers were last up: until they are, no finger is the pointer.
    bool pinched_ = false;
    // The distance between the two fingers at the last turn of the wheel (or when the second
    // came down).
    double stepSpread_ = 0;
    Connection beginConnection_, moveConnection_, endConnection_;
};

}  // namespace halvo
