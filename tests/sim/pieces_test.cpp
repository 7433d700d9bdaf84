/*
 * Checks stage pieces as clips: the state they start in, how playAnim takes the playhead to a
 * label and on to its stop, and which sounds their frames set off. The first tests build bare
 * pieces under a fixture that attaches a recording backend to SoundControl. The last takes its
 * pieces from a whole stage and empties that stage's log first, so the sounds it counts come from
 * the test's own calls.
 */
#include "sim/pieces.h"

#include <gtest/gtest.h>

#include "audio/sound_control.h"
#include "platform/audio_backend.h"
#include "platform/random.h"
#include "test_support.h"

namespace halvo {
namespace {

struct Records : ::testing::Test {
    RecordingAudio audio;
    Random random;
    // gtest builds a new fixture for each test, so the pointers are attached afresh to this test's
    // members.
    void SetUp() override { SoundControl::attach(&audio, &random); }
};

TEST_F(Records, FieldsAtCreation) {
    BuildingBlock b;
    EXPECT_FALSE(b.tube || b.lava || b.carried || b.tubeActive || b.newTubeActive);
    EXPECT_EQ(b.door, 0);
    EXPECT_EQ(b.tubePos, 0);
    EXPECT_EQ(b.forceTubePos, 0);
    EXPECT_EQ(b.galpha, 1);
    EXPECT_EQ(b.anim, "");
    EXPECT_EQ(b.currentFrame(), 1);
    EXPECT_FALSE(b.isPlaying());
    Switch s;
    EXPECT_FALSE(s.active || s.tempActive || s.carried);
    Wire w;
    EXPECT_FALSE(w.active);
    EXPECT_EQ(w.touching, "");
    Key k;
    EXPECT_EQ(k.carried, nullptr);
    EXPECT_TRUE(k.grounded && k.newGrounded);
    EXPECT_EQ(k.v, (Point{0, 0}));
    EXPECT_FALSE(k.isPlaying());
}

TEST_F(Records, PlayAnimPlaysToTheNextStopAndNeverRestartsTheSameLabel) {
    BuildingBlock b;
    b.playAnim("tubeOpen");
    EXPECT_EQ(b.anim, "tubeOpen");
    EXPECT_TRUE(b.isPlaying());
    int start = b.currentFrame();
    for (int i = 0; i < 60; ++i) b.advanceTree();
    EXPECT_FALSE(b.isPlaying());
    EXPECT_EQ(b.currentFrame(), 50);
    EXPECT_GT(50, start);
    b.playAnim("tubeOpen");  // the same label: nothing, though the clip has stopped
    EXPECT_FALSE(b.isPlaying());
    EXPECT_EQ(b.currentFrame(), 50);
    // A different label is taken even from a stopped clip: the playhead leaves 50 and comes to
    // rest at 30.
    b.playAnim("tube");
    for (int i = 0; i < 60; ++i) b.advanceTree();
    EXPECT_EQ(b.currentFrame(), 30);
}

// The sounds of the pieces' frames play through the engine that runs them.
TEST(RecordsInAStage, FrameScriptsRunWhenTheClipReachesTheirFrame) {
    test::Stage stage(test::stage("<switches><b x=\"0\" y=\"0\" /></switches>"
                                  "<bouncies><b x=\"2\" y=\"0\" /></bouncies>"));
    RecordingAudio& audio = stage.audio();
    audio.log.clear();
    Switch& s = *stage->switches[0];
    s.setActive(true);
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.currentLabel(), "on");
    EXPECT_EQ(audio.startedIds(), std::vector<std::string>{"switchPress"});
    s.setActive(false);
    EXPECT_EQ(s.currentLabel(), "off");
    EXPECT_EQ(audio.startedIds().size(), 1u);

    BouncyBlock& bouncy = *stage->bouncies[0];
    bouncy.gotoAndPlay(2);
    ASSERT_EQ(audio.startedIds().size(), 2u);
    EXPECT_EQ(audio.startedIds().back(), "bouncy");
    // From frame 2, totalFrames() - 1 steps lead back to frame 1. The three steps left over would
    // carry a clip that did not stop there past frame 2 and sound the bounce again.
    for (int i = 0; i < bouncy.totalFrames() + 2; ++i) bouncy.advanceTree();
    // The bounce runs on, comes back to the first frame and rests there.
    EXPECT_EQ(bouncy.currentFrame(), 1);
    EXPECT_FALSE(bouncy.isPlaying());
    EXPECT_EQ(audio.startedIds().size(), 2u);
}

}  // namespace
}  // namespace halvo
