#include "platform/sdl/sdl_input.h"

#include <cstdint>

#include "platform/display_root.h"
#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/platform.h"

namespace halvo {

Point mousePixels(SDL_Renderer* renderer, int x, int y) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (window) SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    double sx = w > 0 && pw > 0 ? double(pw) / w : 1, sy = h > 0 && ph > 0 ? double(ph) / h : 1;
    return {x * sx, y * sy};
}

int coreKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT: return keycode::LEFT;
        case SDLK_UP: return keycode::UP;
        case SDLK_RIGHT: return keycode::RIGHT;
        case SDLK_DOWN: return keycode::DOWN;
        case SDLK_BACKSPACE: return keycode::BACKSPACE;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return keycode::CONTROL;
        case SDLK_SLASH: return keycode::SLASH;
        case SDLK_AC_BACK: return keycode::BACK;
        // The rest of the keys a browser would name, for the editor and the tools to come.
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 16;
        case SDLK_LALT:
        case SDLK_RALT: return 18;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_DELETE: return 46;
        case SDLK_F11: return keycode::F11;
        default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    return 0;
}

InputDispatcher::InputDispatcher(Platform& platform) : platform_(platform), gamepads_(platform.root) {}

bool InputDispatcher::dispatch(const SDL_Event& e, SDL_Renderer* renderer) {
    if (gamepads_.handle(e)) return true;
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Repeats arrive as further presses, as in a browser: the rules find edges themselves.
            KeyEvent k;
            k.keyCode = coreKeyCode(e.key.keysym.sym);
            if (k.keyCode == 0) break;
            if (e.type == SDL_KEYDOWN) {
                gamepads_.keyboardDown(k.keyCode);
                platform_.root.dispatchKeyDown(k);
            } else if (gamepads_.keyboardUp(k.keyCode)) {
                platform_.root.dispatchKeyUp(k);
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window; the core wants drawable pixels.
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            TouchEvent t{static_cast<int64_t>(e.tfinger.fingerId), double(e.tfinger.x) * w,
                         double(e.tfinger.y) * h};
            // A finger lights no button it has left.
            platform_.root.pointer.hovers = false;
            if (e.type == SDL_FINGERDOWN) {
                platform_.root.touchInUse = true;
                platform_.root.touchBegin.emit(t);
            } else if (e.type == SDL_FINGERMOTION) {
                platform_.root.touchMove.emit(t);
            } else {
                platform_.root.touchEnd.emit(t);
            }
            pointerFromFinger(e, t.x, t.y);
            break;
        }
        // SDL also makes mouse events of touches; the finger that acts as the pointer is
        // followed above instead, so those are dropped.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Point p = mousePixels(renderer, e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                platform_.root.dispatchPointerDown(p.x, p.y);
            } else {
                platform_.root.dispatchPointerUp(p.x, p.y);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            platform_.root.pointer.hovers = true;
            Point p = mousePixels(renderer, e.motion.x, e.motion.y);
            platform_.root.dispatchPointerMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Sideways scrolling has no use yet; a flipped wheel is turned back so that above 0
            // always means away from the user.
            if (e.wheel.y == 0) break;
            double delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            platform_.root.pointer.turnWheel(delta);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w = 0, h = 0;
                SDL_GetRendererOutputSize(renderer, &w, &h);
                platform_.root.dispatchResize(w, h);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                setActive(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                setActive(true);
            }
            break;
        case SDL_APP_DIDENTERBACKGROUND: setActive(false); break;
        case SDL_APP_DIDENTERFOREGROUND: setActive(true); break;
        default: break;
    }
    return true;
}

void InputDispatcher::pointerFromFinger(const SDL_Event& e, double x, double y) {
    DisplayRoot& root = platform_.root;
    // A TouchPointer, while one lives, turns fingers into the pointer itself, and ends a press
    // begun here too.
    if (root.touchPointers > 0) return;
    auto id = static_cast<int64_t>(e.tfinger.fingerId);
    if (e.type == SDL_FINGERDOWN) {
        if (root.pointerFinger) return;
        root.pointerFinger = id;
        root.dispatchPointerDown(x, y);
    } else if (root.pointerFinger == id) {
        if (e.type == SDL_FINGERMOTION) {
            root.dispatchPointerMove(x, y);
        } else {
            root.pointerFinger.reset();
            root.dispatchPointerUp(x, y);
        }
    }
}

void InputDispatcher::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        platform_.root.activated.emit();
    } else {
        platform_.root.deactivated.emit();
    }
}

}  // namespace halvo
