#pragma once
// Turns SDL's events into the core's: keys under the codes the rules use (a gamepad's too),
// fingers, the pointer and its wheel in window pixels, and the application going to and from
// the background.

#include <SDL.h>

#include "platform/geometry.h"
#include "platform/sdl/sdl_gamepad.h"

namespace halvo {

class Platform;

// The key code the rules know an SDL key by (browser key codes), or 0 for a key they do not
// use.
int coreKeyCode(SDL_Keycode key);

// Mouse positions come in window points; the core wants drawable pixels, which differ on a
// high-density screen.
Point mousePixels(SDL_Renderer* renderer, int x, int y);

class InputDispatcher {
public:
    explicit InputDispatcher(Platform& platform);

    // Passes one event on to the display root. Returns false when the program should quit.
    bool dispatch(const SDL_Event& e, SDL_Renderer* renderer);

private:
    void setActive(bool active);
    // The finger that acts as the pointer (the root's `pointerFinger`): the first one down
    // while no other was, until it lifts. Further fingers are only touches, as on a phone's
    // browser.
    void pointerFromFinger(const SDL_Event& e, double x, double y);
    Platform& platform_;
    // Gamepads give the keyboard's key codes; the keyboard's keys pass through it too, so that
    // a code held on both goes up only when both let go.
    GamepadInput gamepads_;
    // The game starts in front; focus and background notices can both arrive for one change,
    // so only a real change is passed on.
    bool active_ = true;
};

}  // namespace halvo
