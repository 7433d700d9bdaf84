#pragma once
// The fixed game tick on a free-running counter: how many frames are due since the last
// look, whatever the display's refresh and however long drawing took. Exact in whole
// counts, so a long session neither drifts nor gains frames.

#include <cstdint>

namespace halvo {

class FramePacer {
public:
    // After a stall (a dragged window, a breakpoint) only this many frames are caught up;
    // the rest of the lost time is dropped rather than played back at high speed.
    static constexpr int MAXCATCHUP = 4;

    // `lead`: how many counts before its exact time each frame falls due. A caller looked at
    // only on the display's refreshes (the browser's animation frames) leads by a part of a
    // refresh, so that a frame due right on a refresh does not slip to the next one, and back,
    // with every small wobble of the clock.
    explicit FramePacer(uint64_t countsPerSecond, int framesPerSecond = 30, uint64_t lead = 0);

    // Frames due at counter value `now`. The first call starts the pacing and owes one
    // frame, so the game shows something at once.
    int framesDue(uint64_t now);

    // Counts from `now` until the next frame falls due (0 when one is due already).
    uint64_t countsUntilNext(uint64_t now) const;

private:
    uint64_t freq_;
    uint64_t fps_;
    bool started_ = false;
    uint64_t last_ = 0;
    // Elapsed time in counts times frames per second: a frame is due per `freq_` of it.
    uint64_t owed_ = 0;
    uint64_t lead_;  // in the units of owed_
};

}  // namespace halvo
