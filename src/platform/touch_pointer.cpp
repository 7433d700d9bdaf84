#include "platform/touch_pointer.h"

#include <algorithm>
#include <cmath>

#include "platform/display_root.h"
#include "platform/events.h"

namespace halvo {

TouchPointer::TouchPointer(DisplayRoot& root) : root_(root) {
    ++root_.touchPointers;
    beginConnection_ = root_.touchBegin.connect([this](const TouchEvent& t) { touchBegin(t); });
    moveConnection_ = root_.touchMove.connect([this](const TouchEvent& t) { touchMove(t); });
    endConnection_ = root_.touchEnd.connect([this](const TouchEvent& t) { touchEnd(t); });
}

// A press still held stays in the root's `pointerFinger`, so the backend releases it when the
// finger lifts; nothing is sent from here while the owner is being torn down.
TouchPointer::~TouchPointer() { --root_.touchPointers; }

TouchPointer::Finger* TouchPointer::find(int64_t id) {
    auto it = std::ranges::find(fingers_, id, &Finger::id);
    return it == fingers_.end() ? nullptr : &*it;
}

double TouchPointer::spread() const {
    return std::hypot(fingers_[1].at.x - fingers_[0].at.x, fingers_[1].at.y - fingers_[0].at.y);
}

void TouchPointer::touchBegin(const TouchEvent& t) {
    if (fingers_.size() >= 2 || find(t.id)) return;
    fingers_.push_back({t.id, {t.x, t.y}});
    if (fingers_.size() == 1 && !pinched_) {
        // A finger the backend made the pointer before this one lived may still be down.
        if (root_.pointerFinger) return;
        root_.pointerFinger = t.id;
        root_.pointer.press(root_, {t.x, t.y});
        return;
    }
    if (fingers_.size() < 2) return;
    // A pinch never drags: the first finger's press ends where it is.
    pinched_ = true;
    stepSpread_ = spread();
    if (root_.pointerFinger) {
        const Finger* f = find(*root_.pointerFinger);
        Point at = f ? f->at : root_.pointer.position;
        root_.pointerFinger.reset();
        root_.pointer.release(root_, at);
    }
}

void TouchPointer::touchMove(const TouchEvent& t) {
    if (Finger* f = find(t.id)) f->at = {t.x, t.y};
    if (root_.pointerFinger == t.id) {
        root_.pointer.move(root_, {t.x, t.y});
        return;
    }
    if (fingers_.size() < 2 || !find(t.id)) return;
    // Whole steps only, each measured from the last, so a slow pinch turns the wheel as often
    // as a quick one over the same distance.
    double now = spread();
    while (now - stepSpread_ >= PINCHSTEP) {
        stepSpread_ += PINCHSTEP;
        root_.pointer.turnWheel(-1);
    }
    while (stepSpread_ - now >= PINCHSTEP) {
        stepSpread_ -= PINCHSTEP;
        root_.pointer.turnWheel(+1);
    }
}

void TouchPointer::touchEnd(const TouchEvent& t) {
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == t.id; });
    if (fingers_.empty()) pinched_ = false;
    if (root_.pointerFinger == t.id) {
        root_.pointerFinger.reset();
        root_.pointer.release(root_, {t.x, t.y});
    }
}

}  // namespace halvo
