#pragma once
// What the backend tells the core: keys, pointer, touches, window size, activation.

#include <cstdint>

namespace halvo {

// The key codes the rules use; the backend maps its own keys to these.
namespace keycode {
constexpr int BACKSPACE = 8;
constexpr int ENTER = 13;
constexpr int CONTROL = 17;
constexpr int ESCAPE = 27;
constexpr int SPACE = 32;
constexpr int ALT = 18;
constexpr int F11 = 122;
constexpr int LEFT = 37;
constexpr int UP = 38;
constexpr int RIGHT = 39;
constexpr int DOWN = 40;
constexpr int SLASH = 191;
constexpr int BACK = 16777238;  // a phone's Back key
}  // namespace keycode

struct KeyEvent {
    int keyCode = 0;
    bool propagationStopped = false;
    bool defaultPrevented = false;
    void stopImmediatePropagation() { propagationStopped = true; }
    void preventDefault() { defaultPrevented = true; }
};

// One finger, with its position in window pixels.
struct TouchEvent {
    int64_t id = 0;
    double x = 0, y = 0;
};

}  // namespace halvo
