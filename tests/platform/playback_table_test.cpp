#include "platform/playback_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvo {
namespace {

TEST(PlaybackTable, AStoppedPlaybackNeverReportsItsEnd) {
    PlaybackTable t(4);
    Channel h = t.open();
    t.assign(h, 2);
    EXPECT_EQ(t.close(h), 2);  // halt channel 2
    // The mixer's notice of the halt arrives afterwards and is dropped.
    EXPECT_FALSE(t.finished(2, h));
    EXPECT_EQ(t.holder(2), NO_CHANNEL);
    EXPECT_EQ(t.close(h), -1);  // stopping twice halts nothing
}

TEST(PlaybackTable, AnEndedChannelIsReusedOnlyOnceItsEndIsHeard) {
    PlaybackTable t(3);
    Channel a = t.open();
    t.assign(a, t.freeChannel(1, 3));
    EXPECT_EQ(t.channelOf(a), 1);
    EXPECT_EQ(t.freeChannel(1, 3), 2);
    Channel b = t.open();
    t.assign(b, 2);
    EXPECT_EQ(t.freeChannel(1, 3), -1);  // all taken: nothing starts
    // Channel 1 fell silent in the mixer, but until the notice is handled it stays taken.
    EXPECT_EQ(t.freeChannel(1, 3), -1);
    EXPECT_TRUE(t.finished(1, a));
    EXPECT_FALSE(t.live(a));
    EXPECT_EQ(t.freeChannel(1, 3), 1);
    EXPECT_FALSE(t.finished(1, a));  // a repeated notice reports nothing
}

TEST(PlaybackTable, AStaleHandleNeverReachesTheNextSoundOnItsChannel) {
    PlaybackTable t(2);
    Channel loop = t.open();
    t.assign(loop, 1);
    // The loop ends and its notice is handled; the game keeps the old handle.
    EXPECT_TRUE(t.finished(1, loop));
    Channel cue = t.open();
    EXPECT_NE(cue, loop);
    t.assign(cue, 1);
    EXPECT_EQ(t.close(loop), -1);  // stopping the old handle halts nothing
    EXPECT_EQ(t.holder(1), cue);
    EXPECT_TRUE(t.live(cue));

    // A notice sent before a stop and handled after it: the channel's new sound goes on.
    Channel late = t.open();
    t.assign(late, 0);
    EXPECT_EQ(t.close(late), 0);
    Channel next = t.open();
    t.assign(next, 0);
    EXPECT_FALSE(t.finished(0, late));
    EXPECT_EQ(t.holder(0), next);
    EXPECT_TRUE(t.finished(0, next));
}

TEST(PlaybackTable, AWaitingPlaybackHasNoChannelUntilAssigned) {
    PlaybackTable t(2);
    Channel h = t.open();
    EXPECT_TRUE(t.live(h));
    EXPECT_EQ(t.channelOf(h), -1);
    EXPECT_EQ(t.close(h), -1);  // stopped before its sound was ready
    EXPECT_FALSE(t.live(h));
    // Nothing can be put on a channel that is out of range or already taken.
    Channel a = t.open(), b = t.open();
    t.assign(a, 5);
    EXPECT_EQ(t.channelOf(a), -1);
    t.assign(a, 1);
    t.assign(b, 1);
    EXPECT_EQ(t.holder(1), a);
    EXPECT_EQ(t.channelOf(b), -1);
}

TEST(MixerLevels, MapVolumePanAndPosition) {
    struct Vol {
        double v;
        int level;
    } vols[] = {{0, 0}, {1, 128}, {0.5, 64}, {-1, 0}, {7, 128}, {std::nan(""), 0}};
    for (const auto& c : vols) EXPECT_EQ(mixerVolume(c.v), c.level) << c.v;

    struct Pan {
        double pan;
        uint8_t left, right;
    } pans[] = {{0, 255, 255}, {-1, 255, 0}, {1, 0, 255}, {0.5, 128, 255},
                {-3, 255, 0},  {std::nan(""), 255, 255}};
    for (const auto& c : pans) {
        auto [l, r] = mixerPanning(c.pan);
        EXPECT_EQ(l, c.left) << c.pan;
        EXPECT_EQ(r, c.right) << c.pan;
    }

    EXPECT_DOUBLE_EQ(playbackPositionMs(1000, 500, 30000), 1500);
    EXPECT_DOUBLE_EQ(playbackPositionMs(29000, 2500, 30000), 1500);  // a repeat wraps round
    EXPECT_DOUBLE_EQ(playbackPositionMs(200, 100, 0), 300);          // length not known yet
}

}  // namespace
}  // namespace halvo
