// The effects step on small stages: door fades, tube, gate and lava particles, sparks and
// smoke, and the won robot's rise and fade. The step is run on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim/effects.h"
#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::stage;

// A gate is appended to every stage, whatever `inner` holds, because listedParticles reads
// engine->gate without a null check. Tests about doors or sparks therefore also have a gate that
// emits its own particles.
struct Effects : test::Stage {
    explicit Effects(const std::string& inner = "")
        : Stage(stage(inner + "<gate x=\"20\" y=\"-10\" />")) {}
    // Nothing but the effects step runs here, so no physics or input changes the values a test
    // sets by hand (galpha, tubeActive, visible, win), and they hold until the test changes them
    // again.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->loop_animateEffects();
    }
    // Every block and gate particle is owned once and listed once.
    std::size_t listedParticles() {
        // Callers compare this sum with blockParticles.size(). A particle removed from its block
        // but not from the engine's list, or the other way round, makes the two differ.
        std::size_t n = engine->gate->particles.size();
        for (auto& b : engine->tubeBlocks) n += b->particles.size();
        for (auto& b : engine->lavas) n += b->particles.size();
        return n;
    }
};

const std::string DOOR = "<doors><b x=\"2\" y=\"0\" sx=\"1\" sy=\"2\" door=\"1\" /></doors>";

TEST(EffectsTest, ADoorTakesTenFramesToOpenAndIsSolidAgainOneFrameIntoClosing) {
    Effects s(DOOR);
    BuildingBlock& door = *s.engine->doors[0];
    // galpha is the target that alpha walks toward by 0.1 a frame: 0 opens the door and 1 shuts
    // it. Setting it moves nothing until the next step.
    door.galpha = 0;
    for (int i = 1; i <= 9; ++i) {
        s.frames(1);
        EXPECT_NEAR(door.alpha, 1 - 0.1 * i, 1e-9) << i;
        // The ninth frame is the tight case: 1 - 9 * 0.1 lands on the threshold itself, so
        // rounding in the steps must not leave alpha even slightly below 0.1.
        EXPECT_GE(door.alpha, 0.1) << i;  // still solid for collision
    }
    s.frames(1);
    // The comparison is exact on purpose: ten steps of 0.1 could leave a tiny remainder, and the
    // door has to end on its target itself.
    EXPECT_EQ(door.alpha, 0);

    door.galpha = 1;
    s.frames(1);
    EXPECT_GE(door.alpha, 0.1);  // blocks again at once, well before it looks shut
    // One frame plus these eight bring alpha to about 0.9. The tenth closing frame must then give
    // exactly 1, which mirrors the opening.
    s.frames(8);
    EXPECT_LT(door.alpha, 1);
    s.frames(1);
    EXPECT_EQ(door.alpha, 1);
}

TEST(EffectsTest, ADoorWhoseTargetChangesBackTurnsAroundFromWhereItIs) {
    Effects s(DOOR);
    BuildingBlock& door = *s.engine->doors[0];
    door.galpha = 0;
    s.frames(3);
    EXPECT_NEAR(door.alpha, 0.7, 1e-9);
    // The target flips while alpha is 0.7, so the next values are 0.8 and 0.9. A fade that
    // restarted from either end would miss them.
    door.galpha = 1;
    s.frames(1);
    EXPECT_NEAR(door.alpha, 0.8, 1e-9);
    s.frames(1);
    EXPECT_NEAR(door.alpha, 0.9, 1e-9);
    s.frames(1);
    EXPECT_EQ(door.alpha, 1);
}

TEST(EffectsTest, SparksAndSmokeGoIntoTheEffectsLayerOfTheHalfTheirYLiesIn) {
    // A y of exactly 0 counts as the top half here, and the smallest step below it as the bottom.
    // Grid pieces differ: a gate in row 0 belongs to the bottom half.
    struct Case {
        double y;
        bool bottom;
    } cases[] = {{-10, false}, {0, false}, {0.5, true}, {300, true}};
    for (const auto& c : cases) {
        // Each case gets a fresh stage, so the single puff and the sparks found below can only
        // come from this case's y.
        Effects s;
        HalvosEngine& e = *s.engine;
        Layer* expected = c.bottom ? e.effectsLayerBottom.get() : e.effectsLayerTop.get();
        e.createSpark(7, c.y);
        e.createSmoke(7, c.y);
        ASSERT_EQ(e.smokeEffects.size(), 1u);
        EXPECT_EQ(e.smokeEffects[0]->parent(), expected) << c.y;
        for (auto& spark : e.sparkEffects) {
            EXPECT_EQ(spark->parent(), expected) << c.y;
            EXPECT_EQ(spark->x, 7);
        }
    }
}

TEST(EffectsTest, ABurstHoldsFiveToTenSparksThatLive77To104Frames) {
    Effects s;
    HalvosEngine& e = *s.engine;
    std::vector<std::size_t> counts;
    // The burst size is drawn by chance, so forty bursts are sampled. No frame runs between them,
    // so no spark can expire and the growth of the list is exactly the size of each burst.
    for (int i = 0; i < 40; ++i) {
        std::size_t before = e.sparkEffects.size();
        e.createSpark(0, -100);
        counts.push_back(e.sparkEffects.size() - before);
    }
    for (std::size_t n : counts) {
        EXPECT_GE(n, 5u);
        EXPECT_LE(n, 10u);
    }
    std::size_t total = e.sparkEffects.size();
    for (auto& spark : e.sparkEffects) {
        EXPECT_GE(spark->scaleX, 1);
        EXPECT_LT(spark->scaleX, 4);
        EXPECT_EQ(spark->scaleX, spark->scaleY);
    }
    // After 76 frames not one spark may be gone; 76 + 28 = 104 is the latest end. The layer's
    // children are counted as well, since a spark that left the list but stayed attached would
    // still be in the layer.
    s.frames(76);
    EXPECT_EQ(e.sparkEffects.size(), total);
    EXPECT_EQ(e.effectsLayerTop->children().size(), total);
    s.frames(28);
    EXPECT_TRUE(e.sparkEffects.empty());
    EXPECT_TRUE(e.effectsLayerTop->children().empty());
}

TEST(EffectsTest, APuffGrowsThenFadesAndGoesAtItsSeventyFifthUpdate) {
    Effects s;
    HalvosEngine& e = *s.engine;
    e.createSmoke(0, 50);
    // This refers to the clip held in smokeEffects. The 75th update takes it out of the list, so
    // the last checks look at the lists and no longer at puff.
    Clip& puff = *e.smokeEffects[0];
    s.frames(65);
    EXPECT_EQ(puff.alpha, 1);
    // 0.02 + 65 * 0.015 is 0.995, the last size below 1. From the 66th update alpha drops by 0.1
    // each time, so it is about 0.1 after the 74th and used up at the 75th.
    EXPECT_NEAR(puff.scaleX, 0.02 + 65 * 0.015, 1e-9);
    s.frames(1);
    EXPECT_NEAR(puff.alpha, 0.9, 1e-9);
    s.frames(8);
    ASSERT_EQ(e.smokeEffects.size(), 1u);
    s.frames(1);
    EXPECT_TRUE(e.smokeEffects.empty());
    EXPECT_TRUE(e.effectsLayerBottom->children().empty());
}

const std::string WIDE_TUBE =
    "<tubeblocks><b x=\"0\" y=\"0\" sx=\"2\" sy=\"4\" ftp=\"0\" /></tubeblocks>";

TEST(EffectsTest, ParticlesRunOnlyInShownOpenTubesAndDieOutWhenATubeCloses) {
    Effects s(WIDE_TUBE);
    BuildingBlock& tube = *s.engine->tubeBlocks[0];
    s.frames(50);
    EXPECT_TRUE(tube.particles.empty());  // closed

    // Open and shown are tested apart: the tube is opened while hidden first, so neither condition
    // alone is enough to start particles.
    tube.tubeActive = true;
    tube.visible = false;
    s.frames(50);
    EXPECT_TRUE(tube.particles.empty());  // hidden

    tube.visible = true;
    std::size_t spawned = 0;
    for (int i = 0; i < 200; ++i) {
        std::size_t before = tube.particles.size();
        s.frames(1);
        // This counts frames in which the list grew, not births: a frame that adds one particle
        // and drops another leaves the size unchanged. That is why the bound below is far under
        // the 80 births expected in 200 frames.
        if (tube.particles.size() > before) ++spawned;
        for (Node* n : tube.particles) {
            auto& p = static_cast<Particle&>(*n);
            EXPECT_EQ(p.parent(), &tube);
            // Moving toward the far end at 0.2 or more, in the block's scaled coordinates.
            EXPECT_GE(std::abs(p.vx) * tube.scaleX, 0.2 - 1e-12);
            EXPECT_LE(std::abs(p.vx) * tube.scaleX, 2 * 0.95);
            // Positions are in the block's own unscaled coordinates, so the range stays 0 to 40
            // although the tube is two cells wide.
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 40);
        }
    }
    EXPECT_GT(spawned, 20u);  // about 0.4 a frame for a tube four cells high, some die young
    EXPECT_EQ(s.listedParticles(), s.engine->blockParticles.size());

    tube.tubeActive = false;
    s.frames(60);
    EXPECT_TRUE(tube.particles.empty());
    EXPECT_TRUE(tube.children().empty());
    // The gate is still running, so the totals need not be zero; they only have to agree after the
    // tube's particles have gone.
    EXPECT_EQ(s.listedParticles(), s.engine->blockParticles.size());
}

TEST(EffectsTest, GateParticlesStreamToTheCentreAndFloodInAfterAWin) {
    Effects s;
    Gate& gate = *s.engine->gate;
    s.frames(300);
    ASSERT_FALSE(gate.particles.empty());
    for (Node* n : gate.particles) {
        // Before a win they start inside the gate and only close in on the centre.
        EXPECT_GE(n->x, 0);
        EXPECT_LE(n->x, 40);
        EXPECT_GE(n->y, 0);
        EXPECT_LE(n->y, 40);
        // 0.85 is the largest scale before a win, which lets the second half of the test recognise
        // a bigger particle by passing it.
        EXPECT_LE(n->scaleX, 0.85);
    }
    EXPECT_EQ(s.listedParticles(), s.engine->blockParticles.size());

    // After a win nearly every frame adds one, bigger and from a square three times as wide.
    s.engine->win = true;
    int spawned = 0;
    bool wide = false, big = false;
    // New particles are told apart by address against the previous frame's list. The old pointers
    // are only compared, never followed, because some of their particles may have ended since.
    std::vector<Node*> before = gate.particles;
    for (int i = 0; i < 30; ++i) {
        s.frames(1);
        for (Node* n : gate.particles) {
            if (std::find(before.begin(), before.end(), n) != before.end()) continue;
            ++spawned;
            wide = wide || n->x < 0 || n->x > 40 || n->y < 0 || n->y > 40;
            big = big || n->scaleX > 0.85;
        }
        before = gate.particles;
    }
    // With about one new particle a frame, 30 frames give about 30; the bound leaves room for two
    // frames without one.
    EXPECT_GE(spawned, 28);
    EXPECT_TRUE(wide);
    EXPECT_TRUE(big);
}

TEST(EffectsTest, AWonRobotRisesHalfAUnitAndFades3PercentAFrame) {
    Effects s;
    Player& robot = *s.engine->player;
    double y = robot.y;
    // Two frames before the win show that the step leaves the robot alone until then. Afterwards
    // ten frames give 10 * 0.5 = 5 units upward (smaller y) and an alpha of 1 - 10 * 0.03 = 0.7.
    s.frames(2);
    EXPECT_EQ(robot.y, y);
    EXPECT_EQ(robot.alpha, 1);
    s.engine->win = true;
    s.frames(10);
    EXPECT_DOUBLE_EQ(robot.y, y - 5);
    EXPECT_NEAR(robot.alpha, 0.7, 1e-9);
}

TEST(EffectsTest, LavaDropsRiseFromTheTopEdgeAndSinkBackIntoIt) {
    Effects s("<lavas><b x=\"0\" y=\"3\" sx=\"4\" sy=\"1\" /></lavas>");
    BuildingBlock& lava = *s.engine->lavas[0];
    // Keeps the largest number of drops alive at once. Without it the checks inside the loop would
    // also pass if no drop ever appeared.
    std::size_t seen = 0;
    for (int i = 0; i < 300; ++i) {
        s.frames(1);
        seen = std::max(seen, lava.particles.size());
        for (Node* n : lava.particles) {
            EXPECT_LE(n->y, 0);  // above the top edge while alive
            EXPECT_EQ(n->parent(), &lava);
        }
    }
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(s.listedParticles(), s.engine->blockParticles.size());
}

}  // namespace
}  // namespace halvo
