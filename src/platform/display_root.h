#pragma once
// The root of the display tree, and the application-wide notices that reach it.

#include <cstdint>
#include <optional>

#include "platform/events.h"
#include "platform/node.h"
#include "platform/pointer.h"
#include "platform/signal.h"

namespace halvo {

class DisplayRoot : public Node {
public:
    // Window size in pixels.
    int windowWidth = 1024, windowHeight = 912;

    Signal<KeyEvent&> keyDown;
    Signal<KeyEvent&> keyUp;
    Signal<const TouchEvent&> touchBegin, touchMove, touchEnd;
    Signal<int, int> resized;  // width, height in pixels
    Signal<> activated, deactivated;
    Signal<> frameTick;  // 30 times per second
    // Presses, releases and clicks of the mouse, or of the finger that acts as it.
    PointerInput pointer;
    // The finger that acts as the pointer now, whoever made it so: the backend, or a
    // TouchPointer while one lives (`touchPointers` counts them, and the backend leaves new
    // fingers to them). Shared, so that a press one of them began the other can end.
    std::optional<int64_t> pointerFinger;
    int touchPointers = 0;
    // Whether touch is in use: a finger has touched the screen in this run, or the device is
    // a phone. The on-screen buttons of play show only then; a desktop's keys need none.
    bool touchInUse = false;
    bool menuKeys = false;  // the select screen takes the keys: a gamepad's A is Enter there, B is Escape

    // Dispatches a key press to every listener until one stops it.
    void dispatchKeyDown(KeyEvent& e) {
        keyDown.emitUntil([&] { return e.propagationStopped; }, e);
    }
    void dispatchKeyUp(KeyEvent& e) {
        keyUp.emitUntil([&] { return e.propagationStopped; }, e);
    }
    // The pointer's notices, in window pixels; presses and clicks go to what lies under it.
    void dispatchPointerDown(double x, double y) { pointer.press(*this, {x, y}); }
    void dispatchPointerMove(double x, double y) { pointer.move(*this, {x, y}); }
    void dispatchPointerUp(double x, double y) { pointer.release(*this, {x, y}); }
    void dispatchResize(int w, int h) {
        windowWidth = w, windowHeight = h;
        resized.emit(w, h);
    }
};

}  // namespace halvo
