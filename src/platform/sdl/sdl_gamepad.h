#pragma once
// Gamepads, through SDL's game controller API: its mapping database names the buttons of any
// pad it knows, and pads come and go while the game runs. A pad's buttons and left stick are
// turned into the key codes the keyboard gives, so every rule sees the same input whichever
// the player holds:
//
//   d-pad               the arrows (37 38 39 40), in play and on the select screen
//   left stick, x axis  left and right (37 39), with a dead zone and some hysteresis
//   A (south)           up, a jump (38); Enter (13) while the root's `menuKeys` is on
//   B (east)            down, a carry (40); Escape (27) while `menuKeys` is on
//   X (west)            down, a carry (40); nothing while `menuKeys` is on
//   Start               Escape (27): the pause overlay
//
// A key code is held while any source holds it: the keyboard or any input of any pad. Its
// key-down goes out when the first source takes it, its key-up when the last one lets go; the
// keyboard's own presses (and their repeats) still go out as they come.

#include <SDL.h>

#include <map>
#include <set>

namespace halvo {

class DisplayRoot;

class GamepadInput {
public:
    // How far the stick must lean to walk, and how far back it must come to stop, of full
    // scale: the gap keeps a stick resting near the edge from chattering.
    static constexpr int STICKPRESS = 16384, STICKRELEASE = 13107;

    explicit GamepadInput(DisplayRoot& root) : root_(root) {}
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    // Takes a game controller event: a pad plugged in or pulled out, a button, an axis.
    // Returns false for any other event.
    bool handle(const SDL_Event& e);

    // The keyboard's presses and releases of a key code, so that a code both hold is let go
    // only when both have. keyboardUp says whether the key-up should go out (no pad holds it).
    void keyboardDown(int code) { keyboard_.insert(code); }
    bool keyboardUp(int code);

private:
    // The key code a button gives, or 0 for none.
    static int buttonKey(int button, bool menuKeys);
    // The pad's inputs that hold a key: its buttons by SDL's numbers, then its stick.
    static constexpr int STICKINPUT = SDL_CONTROLLER_BUTTON_MAX;
    struct Pad {
        SDL_GameController* controller = nullptr;
        // The key code each held input pressed, released as that code whatever the mapping is
        // by then (the select screen may have given way to play meanwhile).
        std::map<int, int> pressed;
        int stick = 0;  // -1 left, 0 at rest, 1 right
    };
    void plugged(int deviceIndex);
    void pulled(SDL_JoystickID id);
    void stickMoved(Pad& pad, int value);
    void press(Pad& pad, int input, int code);
    void release(Pad& pad, int input);
    void hold(int code);
    void letGo(int code);

    DisplayRoot& root_;
    std::map<SDL_JoystickID, Pad> pads_;
    // How many pad inputs hold each key code now, and the codes the keyboard holds.
    std::map<int, int> holders_;
    std::set<int> keyboard_;
};

}  // namespace halvo
