// The robot's animation on small stages: the easing of tilt and facing, which label plays
// when, the pickup, the held outcome and the sparks and smoke of its end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::stage;

const std::string FLOOR =
    stage("<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" /></blocks><gate x=\"20\" y=\"-8\" />");

struct Play : test::PlayingStage {
    explicit Play(const std::string& text = FLOOR) : PlayingStage(text) {}
};

TEST(AnimationTest, RollingFromAStandstillTiltsAndTurnsTheRobot) {
    struct Case {
        const char* name;
        int key;
        double facing;  // before the walk
        std::vector<double> tilts, facings;
    } cases[] = {
        // Over 3 degrees from the first frame, so the robot turns at once.
        {"right while facing left", keycode::RIGHT, -1,
         {3.75, 6.5625, 8.671875, 10.25390625},
         {-0.5, -0.125, 0.15625, 0.3671875}},
        // It turns only once the tilt is below -10, in the fourth frame.
        {"left while facing right", keycode::LEFT, 1,
         {-3.75, -6.5625, -8.671875, -10.25390625},
         {1, 1, 1, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Play s;
        s.stand(0, 0);
        s.robot().scaleX = c.facing;
        s.robot().rotation = 0;
        s.press(c.key);
        for (std::size_t i = 0; i < c.tilts.size(); ++i) {
            s.frames(1);
            EXPECT_EQ(s.robot().rotation, c.tilts[i]) << i;
            EXPECT_EQ(s.robot().scaleX, c.facings[i]) << i;
            EXPECT_EQ(s.robot().anim, "rollstart");
        }
        s.release(c.key);
        s.frames(1);
        EXPECT_EQ(s.robot().rotation, c.tilts.back() * 7 / 8);  // straightening at an eighth
        EXPECT_EQ(s.robot().anim, "idle");
    }
}

TEST(AnimationTest, InTheAirTheRobotLeansBackAndDoesNotTurn) {
    Play s;
    s.stand(0, 0);
    s.robot().scaleX = -1;
    s.press(keycode::RIGHT);
    s.press(keycode::UP);
    s.frames(1);
    ASSERT_FALSE(s.robot().grounded);
    // +45 at take-off, then easing toward -15 while right is held.
    EXPECT_EQ(s.robot().rotation, 30);
    EXPECT_EQ(s.robot().anim, "jumpstart");
    s.frames(1);
    EXPECT_EQ(s.robot().rotation, 18.75);
    EXPECT_EQ(s.robot().scaleX, -1);
    // Without a walk input the tilt stays.
    s.release(keycode::RIGHT);
    s.frames(2);
    EXPECT_EQ(s.robot().rotation, 18.75);
    EXPECT_EQ(s.robot().scaleX, -1);
}

TEST(AnimationTest, APickupPlaysOutOnceAndThenTheRobotIdles) {
    Play s;
    s.stand(0, 0);
    ASSERT_EQ(s.robot().anim, "idle");
    s.press(keycode::DOWN);
    s.frames(1);
    EXPECT_EQ(s.robot().anim, "pickup");
    EXPECT_EQ(s.robot().currentFrame(), 253);
    // A second press during the pickup does not restart it.
    s.release(keycode::DOWN);
    s.frames(5);
    s.press(keycode::DOWN);
    s.frames(1);
    s.release(keycode::DOWN);
    EXPECT_EQ(s.robot().currentFrame(), 259);
    s.frames(12);
    EXPECT_EQ(s.robot().anim, "pickup");
    EXPECT_EQ(s.robot().currentFrame(), 271);
    s.frames(1);  // its last frame hands back to idle, head and body
    EXPECT_EQ(s.robot().anim, "idle");
    EXPECT_EQ(s.robot().currentFrame(), 1);
    EXPECT_EQ(s.robot().head->currentLabel(), "idle");
}

TEST(AnimationTest, APickupWhileRollingIsOverriddenAtOnce) {
    Play s;
    s.stand(0, 0);
    s.press(keycode::RIGHT);
    s.frames(3);
    s.press(keycode::DOWN);
    s.frames(1);
    EXPECT_EQ(s.robot().anim, "rollstart");
    EXPECT_EQ(s.robot().currentLabel(), "rollstart");
}

TEST(AnimationTest, AStandingRobotKeepsItsIdleAndItsHeadCycling) {
    Play s;
    s.stand(0, 0);
    int body = s.robot().currentFrame(), head = s.robot().head->currentFrame();
    s.frames(10);
    // Asked for "idle" every frame, neither body nor head starts over.
    EXPECT_EQ(s.robot().currentFrame(), body + 10);
    EXPECT_EQ(s.robot().head->currentFrame(), head + 10);
}

TEST(AnimationTest, AfterTheWinNoLabelIsRequestedButTheFacingStillEases) {
    Play s(stage("<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" /></blocks><gate x=\"0\" y=\"-2\" />"));
    s.robot().x = 40, s.robot().y = 0;
    s.frames(2);
    ASSERT_TRUE(s.engine->win);
    s.robot().scaleX = 0.5;
    s.frames(100);
    EXPECT_EQ(s.robot().anim, "win");
    EXPECT_EQ(s.robot().currentFrame(), 180);  // held
    EXPECT_GT(s.robot().scaleX, 0.99);
}

TEST(AnimationTest, SparksAndSmokeComeFromTheRobotInItsHalfsEffectsLayer) {
    struct Case {
        const char* half;
        double y;
    } cases[] = {{"top", -100}, {"bottom", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half);
        Play s;
        HalvosEngine& e = *s.engine;
        e.effectsLayerTop->x = -40;
        e.effectsLayerBottom->x = 80;
        double layerX = c.y < 0 ? -40 : 80;
        s.robot().x = 30, s.robot().y = c.y;
        e.stageLost();
        // Only the clips run, so the robot stays where it is and the first puff where it began.
        while (s.robot().currentFrame() < 193) s.platform.root.advanceTree();
        ASSERT_EQ(e.sparkEffects.size() > 0, true);  // the burst at 190
        Random next = s.platform.random;
        double r = next.next();
        double height = s.robot().drawnHeight();
        ASSERT_GT(height, 40);
        s.platform.root.advanceTree();
        ASSERT_EQ(s.robot().currentFrame(), 194);
        ASSERT_EQ(e.smokeEffects.size(), 1u);
        const Clip& puff = *e.smokeEffects[0];
        EXPECT_EQ(puff.x, 30 - layerX);
        EXPECT_NEAR(puff.y, c.y - r * 0.7 * height, 1e-9);
    }
}

}  // namespace
}  // namespace halvo
