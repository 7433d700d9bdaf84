#pragma once
// Scripted keys, frame by frame: the solutions kept beside the built-in stages, replayed by
// `halvo-sim` on a headless shell and by `halvo --inputs` in a window, where one can watch them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display_root.h"

namespace halvo {

// One line of an inputs file: hold these keys for this many frames.
struct Hold {
    int64_t frames = 0;
    std::vector<int> keys;
};

// Reads an inputs file: lines of "COUNT KEYS", KEYS being letters of L R U D B or "-" for
// none, "#" starting a comment. On failure says which line and why in `error`.
bool parseInputs(const std::string& text, std::vector<Hold>& out, std::string& error);

// The holds in the inputs form, one "COUNT KEYS" line each; parseInputs reads it back.
std::string writeInputs(const std::vector<Hold>& holds);

// The letter of a key code in the inputs form, or 0 for a key the form has no letter for.
char inputsLetter(int keyCode);

// Adds one frame holding `keys` (any order) to `holds`, in the form parseInputs gives: the
// keys in the order L R U D B, a frame like the one before it counted on.
void addFrame(std::vector<Hold>& holds, const std::vector<int>& keys);

// The frames the holds add up to, held at a bound so that a sum cannot overflow.
int64_t inputFrames(const std::vector<Hold>& holds);

// Presses and releases the script's keys on the display root, one frame at a time.
class KeyScript {
public:
    explicit KeyScript(std::vector<Hold> holds);

    // Call before each frame: releases the keys this frame no longer holds, then presses the
    // new ones, as a keyboard would deliver them between frames. Once the script has run out,
    // its keys are let go, once, and the keyboard is the player's again. `halted` is asked
    // after each press; when it says yes (the press ended the stage), no more keys go out.
    void step(DisplayRoot& root, const std::function<bool()>& halted = {});
    bool done() const { return done_; }

private:
    std::vector<Hold> holds_;
    std::size_t index_ = 0;
    int64_t left_ = 0;
    std::vector<int> down_;
    bool done_ = false;
};

}  // namespace halvo
