#pragma once
// The pause panel over a running stage: Escape opens it, and so does the window losing focus,
// so a player knows why the stage stopped. It offers to go on, to start the stage again and
// to leave it.

#include <memory>
#include <vector>

#include "platform/clip.h"

namespace halvo {

class PauseScreen : public Clip {
public:
    PauseScreen();
    Label title, hint;
    std::unique_ptr<Clip> btnResume, btnRestartStage, btnLeaveStage;
    std::vector<std::unique_ptr<Label>> captions;
    // Whether the player opened it (Escape), rather than the window losing focus: only the
    // player's own pause outlasts the window coming back.
    bool byPlayer = false;
};

}  // namespace halvo
