#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace halvo {
namespace {

// Polls a pacer every `step` counts for `total` counts; returns the frames it ran.
int64_t framesOver(FramePacer& pacer, uint64_t start, uint64_t step, uint64_t total) {
    int64_t frames = 0;
    for (uint64_t t = start; t <= start + total; t += step) frames += pacer.framesDue(t);
    return frames;
}

TEST(FramePacer, RunsThirtyPerSecondWhateverTheRefresh) {
    // Counter rates of real machines (one that 30 does not divide) and display rates.
    for (uint64_t freq : {1'000'000'000ull, 3'579'545ull, 10'000'000ull}) {
        for (uint64_t hz : {30ull, 60ull, 75ull, 144ull, 240ull}) {
            FramePacer pacer(freq);
            // Ten minutes: the first call owes one frame, then exactly 30 a second, no drift.
            int64_t frames = framesOver(pacer, 12345, freq / hz, freq * 600);
            EXPECT_NEAR(frames, 1 + 30 * 600, 1) << freq << " counts/s at " << hz << " Hz";
        }
    }
}

TEST(FramePacer, SlowDrawingCatchesUpAndAStallIsDropped) {
    const uint64_t f = 3000;  // 100 counts per frame
    FramePacer pacer(f);
    EXPECT_EQ(pacer.framesDue(0), 1);
    EXPECT_EQ(pacer.framesDue(50), 0);
    EXPECT_EQ(pacer.framesDue(250), 2);   // a slow draw: both owed frames run
    EXPECT_EQ(pacer.framesDue(5000), FramePacer::MAXCATCHUP);  // a stall: only a few
    // The rest of the stall is forgotten: the beat starts afresh from here.
    EXPECT_EQ(pacer.framesDue(5099), 0);
    EXPECT_EQ(pacer.framesDue(5100), 1);
    // Time seemingly going back runs nothing and breaks nothing.
    EXPECT_EQ(pacer.framesDue(4000), 0);
    EXPECT_EQ(pacer.framesDue(4100), 1);
}

TEST(FramePacer, SaysHowLongToWaitForTheNextFrame) {
    const uint64_t f = 3000;
    FramePacer pacer(f);
    EXPECT_EQ(pacer.countsUntilNext(0), 0u);  // not started: a frame is due now
    pacer.framesDue(1000);
    EXPECT_EQ(pacer.countsUntilNext(1000), 100u);
    EXPECT_EQ(pacer.countsUntilNext(1040), 60u);
    EXPECT_EQ(pacer.countsUntilNext(1100), 0u);
    // Waiting the time given makes the frame due, even where it does not divide evenly.
    FramePacer odd(3'579'545);
    odd.framesDue(0);
    uint64_t wait = odd.countsUntilNext(0);
    EXPECT_EQ(odd.framesDue(wait - 1), 0);
    EXPECT_EQ(odd.framesDue(wait), 1);
}

TEST(FramePacer, ALeadKeepsFramesOnEveryOtherRefreshOfAWobblyClock) {
    // Animation frames at 60 Hz whose time stamps wobble by up to 2 ms either way, in
    // microseconds: each game frame should come on every second refresh, never on a third.
    const uint64_t us = 1'000'000;
    uint32_t seed = 12345;
    auto wobble = [&] {
        seed = seed * 1'103'515'245u + 12'345u;
        return static_cast<int64_t>((seed >> 8) % 4001) - 2000;
    };
    for (uint64_t lead : {uint64_t{0}, us / 30 / 8}) {
        FramePacer pacer(us, 30, lead);
        int longest = 0, sinceFrame = 0, frames = 0;
        for (int k = 0; k < 60 * 600; ++k) {
            uint64_t t = 5'000'000 + static_cast<uint64_t>(k) * us / 60 + wobble();
            int due = pacer.framesDue(t);
            frames += due;
            ++sinceFrame;
            if (due > 0) {
                if (k > 0) longest = std::max(longest, sinceFrame);
                sinceFrame = 0;
            }
        }
        // Still exactly 30 a second over ten minutes, as without a lead.
        EXPECT_NEAR(frames, 1 + 30 * 600, 2) << "lead " << lead;
        if (lead == 0) EXPECT_EQ(longest, 3) << "the wobble shows without a lead";
        else EXPECT_EQ(longest, 2) << "lead " << lead;
    }
}

}  // namespace
}  // namespace halvo
