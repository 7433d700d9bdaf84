#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace halvo
