// The playable core on small stages: the jump, the wrap, sliding halves, hiding, the win.

#include <gtest/gtest.h>

#include "sim/player.h"
#include "sim/player_control.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

// A floor across both halves' seam row at y = 0 .. 40 (bottom half) and the gate far away.
const std::string FLOOR = stage("<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" /></blocks><gate x=\"20\" y=\"-5\" />");

// The text must be a whole stage, so tests with their own pieces wrap them in stage() first, as
// FLOOR does.
struct Play : test::PlayingStage {
    explicit Play(const std::string& text = FLOOR) : PlayingStage(text) {}
};

TEST(PlayTest, AJumpFromFlatGroundFollowsItsArc) {
    Play s;
    s.stand(-100, 0);
    s.press(keycode::UP);
    // Each frame adds 4 of gravity and then keeps nine tenths; the jump puts in -30 once. So (0 +
    // 4 - 30) * 0.9 = -23.4, then (-23.4 + 4) * 0.9 = -17.46.
    double expectedVy[] = {-23.4, -17.46, -12.114, -7.3026, -2.97234};
    double apex = 0;
    for (double vy : expectedVy) {
        s.frames(1);
        EXPECT_NEAR(s.robot().v.y, vy, 1e-9);
        apex = std::min(apex, s.robot().y);
    }
    // The height is the sum of the five speeds, as each frame moves the robot by its new speed.
    // The sixth speed would be about +0.92, already downward.
    EXPECT_NEAR(apex, -63.24894, 1e-4);
    s.frames(7);
    EXPECT_TRUE(s.robot().grounded);  // back on the floor in the twelfth frame
    // Held through the landing, the jump does not repeat.
    s.frames(5);
    EXPECT_TRUE(s.robot().grounded);
    EXPECT_EQ(s.robot().y, 0);
}

TEST(PlayTest, TurningOnTheGroundPassesThroughOneFrameOfStanding) {
    Play s;
    s.stand(-100, 0);
    s.press(keycode::RIGHT);
    s.frames(3);
    EXPECT_EQ(s.robot().v.x, 6);
    s.press(keycode::LEFT);  // both held: the direction taken stays
    s.frames(1);
    EXPECT_EQ(s.robot().v.x, 6);
    s.release(keycode::RIGHT);
    s.frames(1);
    // The frame of standing halves the ground speed from 6 to 3 before the held LEFT is taken up.
    EXPECT_EQ(s.engine->control->walk, 0);
    EXPECT_EQ(s.robot().v.x, 3);
    s.frames(1);
    EXPECT_EQ(s.robot().v.x, -6);
}

TEST(PlayTest, AFallPastTheBottomEdgeComesBackAtTheTop) {
    Play s(stage("<gate x=\"20\" y=\"-5\" />"));
    // One frame makes the speed (20 + 4) * 0.9 = 21.6 and would bring y to 511.6. The robot is set
    // to -500 exactly, without the 11.6 of overshoot, and keeps its speed.
    s.robot().y = 490;
    s.robot().v.y = 20;
    s.frames(1);
    EXPECT_EQ(s.robot().y, -500);
    EXPECT_GT(s.robot().v.y, 20);
}

TEST(PlayTest, AHalfSlidesOneCellInNineteenFramesAndCarriesTheRobot) {
    Play s(stage("<blocks><b x=\"-30\" y=\"-1\" sx=\"60\" sy=\"1\" /><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" />"
                 "</blocks><gate x=\"20\" y=\"-8\" />"));
    s.robot().x = 281, s.robot().y = -40;
    auto& audio = s.audio();
    audio.log.clear();
    const Layer& top = *s.engine->blockLayerTop;
    int frames = 0;
    // The cap of 40 lets a slide that never ends fail the frame count below instead of hanging the
    // test.
    while (frames < 40) {
        s.frames(1);
        ++frames;
        if (frames == 1) {
            EXPECT_TRUE(top.moving);
            // X is where the half is heading, set in full at once, while x has covered only 5 of
            // the 40.
            EXPECT_EQ(top.X, -40);
            EXPECT_EQ(top.x, -5);
            EXPECT_EQ(audio.startedIds().back(), "levelMove");
        }
        if (!top.moving) break;
    }
    EXPECT_EQ(frames, 19);
    EXPECT_EQ(top.x, -40);
    // The robot rides along by the whole slide: 281 - 40 = 241. The wires of the top half go with
    // it, and the bottom half stays put.
    EXPECT_NEAR(s.robot().x, 241, 1e-9);
    EXPECT_EQ(s.engine->blockLayerBottom->x, 0);
    EXPECT_EQ(s.engine->wireLayerTop->x, -40);
    EXPECT_EQ(audio.startedIds().back(), "levelStop");
}

// Cells are 40 wide and the block spans 8, so at -21 its right edge is at -520 and at 13 its left
// edge is at 520: both just out of view. A fortieth of a cell inward puts the edge at 519 and the
// block shows.
TEST(PlayTest, BlocksOutOfViewAreHiddenOutsideTheEditor) {
    struct Case {
        double x;  // cells
        bool shown;
    } cases[] = {{-21, false}, {-20.975, true}, {13, false}, {12.975, true}};
    for (const auto& c : cases) {
        Play s(stage("<blocks><b x=\"" + std::to_string(c.x) + "\" y=\"3\" sx=\"8\" sy=\"1\" /></blocks>"));
        s.frames(1);
        EXPECT_EQ(s.engine->blocks[0]->visible, c.shown) << c.x;
    }
}

TEST(PlayTest, TheWinNeedsAllFourOuterPointsInsideTheGate) {
    // The gate's 80 x 80 square stands on the floor from x = 0.
    Play s(stage("<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" /></blocks><gate x=\"0\" y=\"-2\" />"));
    s.stand(-10, 0);  // the left points stick out
    s.frames(3);
    EXPECT_FALSE(s.engine->win);
    s.robot().x = 40;
    s.frames(2);
    EXPECT_TRUE(s.engine->win);
    EXPECT_EQ(s.robot().anim, "win");
    EXPECT_NE(s.audio().startedIds().back().find("win"), std::string::npos);
    // The stage does not end in the winning frame; the end waits on a timer.
    EXPECT_TRUE(s.engine->endTimer && s.engine->endTimer->pending());
}

TEST(PlayTest, APausedFrameChangesNothing) {
    Play s;
    // Placed in the air, the robot would fall in any frame that ran, so an unchanged y shows that
    // none did.
    s.robot().x = 0, s.robot().y = -100;
    s.engine->pause();
    s.frames(5);
    EXPECT_EQ(s.robot().y, -100);
    EXPECT_EQ(s.engine->roundTime, 0);
    s.engine->unpause();
    s.frames(1);
    EXPECT_GT(s.robot().y, -100);
    EXPECT_EQ(s.engine->roundTime, 1);
}

}  // namespace
}  // namespace halvo
