#pragma once
// Running a game with SDL: starting SDL, its sound and image loading, opening the window at
// the size the options ask for, running the frame loop until the window closes, and closing
// everything down in order. The game itself comes in through SdlGame, so nothing outside
// this folder needs SDL.

#include <chrono>
#include <optional>
#include <string>

#include "platform/app_options.h"

namespace halvo {

class Browser;
class Platform;

class SdlGame {
public:
    virtual ~SdlGame() = default;
    // The platform is made and the window open: put the game on the display root. The
    // window's size is sent right after.
    virtual void attach(Platform& platform, Browser& browser) = 0;
    // After the first size, before the first frame.
    virtual void begin() {}
    // Before each frame of play.
    virtual void beforeFrame() {}
    // The loop has ended: take the game off the display root while the platform and its
    // sound still live.
    virtual void detach(Platform& platform) = 0;
};

// Runs `game` in a window as `options` say, with the local stores under `dataDir`; returns
// the process's exit status. With `timeStartupFrom`, says on standard error how long the
// first frame took from that moment.
int runWithSdl(const AppOptions& options, const std::string& dataDir, SdlGame& game,
               std::optional<std::chrono::steady_clock::time_point> timeStartupFrom = {});

}  // namespace halvo
