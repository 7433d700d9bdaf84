/*
 * Turns controller events into key events on root_, with two layers of bookkeeping between. Each
 * pad's pressed map remembers which code an input took, so press and release pair up; holders_
 * then counts the inputs of all pads on a code. Key events leave only from hold and letGo, when
 * that count leaves or returns to zero and keyboard_ lacks the code.
 */
#include "platform/sdl/sdl_gamepad.h"

#include "platform/display_root.h"
#include "platform/events.h"

namespace halvo {

GamepadInput::~GamepadInput() {
    // No key-ups here: the root may be going too.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

int GamepadInput::buttonKey(int button, bool menuKeys) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return keycode::LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return keycode::RIGHT;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return keycode::UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return keycode::DOWN;
        case SDL_CONTROLLER_BUTTON_A: return menuKeys ? keycode::ENTER : keycode::UP;
        case SDL_CONTROLLER_BUTTON_B: return menuKeys ? keycode::ESCAPE : keycode::DOWN;
        // On the select screen a carry button has nothing to carry, and down would move the
        // focus.
        case SDL_CONTROLLER_BUTTON_X: return menuKeys ? 0 : keycode::DOWN;
        case SDL_CONTROLLER_BUTTON_START: return keycode::ESCAPE;
        default: return 0;
    }
}

bool GamepadInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: plugged(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: pulled(e.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto pad = pads_.find(e.cbutton.which);
            if (pad == pads_.end() || e.cbutton.button >= STICKINPUT) return true;
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                press(pad->second, e.cbutton.button, buttonKey(e.cbutton.button, root_.menuKeys));
            } else {
                release(pad->second, e.cbutton.button);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto pad = pads_.find(e.caxis.which);
            if (pad != pads_.end() && e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickMoved(pad->second, e.caxis.value);
            return true;
        }
        default: return false;
    }
}

// The code leaves keyboard_ even when this returns false, so the last letGo sends the key-up
// instead.
bool GamepadInput::keyboardUp(int code) {
    keyboard_.erase(code);
    return holders_.count(code) == 0;
}

// The added event carries a device index, the removed one an instance id, which is what pads_ is
// keyed by.
void GamepadInput::plugged(int deviceIndex) {
    // Pads already in at start-up are announced too, and a notice may come twice.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || pads_.count(id)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller) pads_[id].controller = controller;
}

void GamepadInput::pulled(SDL_JoystickID id) {
    auto pad = pads_.find(id);
    if (pad == pads_.end()) return;
    // Whatever it held is let go: a robot walking on a pad pulled out stops.
    while (!pad->second.pressed.empty()) release(pad->second, pad->second.pressed.begin()->first);
    SDL_GameControllerClose(pad->second.controller);
    pads_.erase(pad);
}

// At 14000 a stick already right stays right, one at rest stays at rest, and one leaning left
// comes to rest.
void GamepadInput::stickMoved(Pad& pad, int value) {
    int lean = 0;
    if (value >= STICKPRESS || (pad.stick == 1 && value >= STICKRELEASE)) lean = 1;
    else if (value <= -STICKPRESS || (pad.stick == -1 && value <= -STICKRELEASE)) lean = -1;
    if (lean == pad.stick) return;
    // Both directions share one slot, so a swing from right to left must free it first or press
    // would refuse the new code.
    release(pad, STICKINPUT);
    pad.stick = lean;
    if (lean) press(pad, STICKINPUT, lean > 0 ? keycode::RIGHT : keycode::LEFT);
}

// An input already in the map is refused, so a repeated notice cannot raise the count twice.
void GamepadInput::press(Pad& pad, int input, int code) {
    if (code == 0 || !pad.pressed.emplace(input, code).second) return;
    hold(code);
}

void GamepadInput::release(Pad& pad, int input) {
    auto it = pad.pressed.find(input);
    if (it == pad.pressed.end()) return;
    int code = it->second;
    pad.pressed.erase(it);
    letGo(code);
}

void GamepadInput::hold(int code) {
    // The count rises even when the keyboard has the code, so keyboardUp knows a pad still holds
    // it.
    if (holders_[code]++ > 0 || keyboard_.count(code)) return;
    KeyEvent k{code};
    root_.dispatchKeyDown(k);
}

void GamepadInput::letGo(int code) {
    auto it = holders_.find(code);
    // Up held by A and the d-pad counts 2: the first release leaves 1 and sends nothing.
    if (it == holders_.end() || --it->second > 0) return;
    holders_.erase(it);
    if (keyboard_.count(code)) return;
    KeyEvent k{code};
    root_.dispatchKeyUp(k);
}

}  // namespace halvo
