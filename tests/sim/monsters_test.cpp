// Monsters on small stages: the chase, wall hops, leaps, bounces, switches, keys and doors,
// the tazer, and lava. The monster steps are run on their own, with the robot put in place.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/enemy.h"
#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::stage;

// A floor along the bottom half's first row (y = 0 .. 40), a wall cell standing on it at
// x = 80 .. 120 in the top half, and the gate far away.
const std::string FLOOR = "<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" /></blocks>";
const std::string WALL = "<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" />"
                         "<b x=\"2\" y=\"-1\" sx=\"1\" sy=\"1\" /></blocks>";
const std::string GATE = "<gate x=\"20\" y=\"-10\" />";
const std::string ONE_MONSTER = "<enemies><b x=\"0\" y=\"0\" /></enemies>";

struct Monsters : test::Stage {
    explicit Monsters(const std::string& inner) : Stage(stage(inner + GATE)) {
        audio().log.clear();
    }
    Enemy& monster(std::size_t i = 0) { return *engine->enemies.at(i); }
    Player& robot() { return *engine->player; }
    // A monster standing on the floor, as after a frame of standing there.
    Enemy& stand(double x, double vx = 0, std::size_t i = 0) {
        Enemy& m = monster(i);
        m.x = x, m.y = 0, m.v = {vx, 0}, m.grounded = true;
        return m;
    }
    void step() { engine->loop_moveAndBlockEnemies(); }
    void put(double x, double y) { robot().x = x, robot().y = y; }
    bool played(const std::string& id) {
        auto ids = audio().startedIds();
        return std::any_of(ids.begin(), ids.end(),
                           [&](auto& s) { return s.find(id) != std::string::npos; });
    }
    // Hands a carriable to a carrier the way a pick-up does: into the player layer, in engine
    // coordinates.
    void give(Carriable& c, Node& carrier, Carrier& as) {
        c.x += c.parent()->x;
        engine->playerLayer->addChild(&c);
        c.carried = &carrier;
        as.carrying = &c;
    }
};

TEST(MonstersTest, TheChaseSpeedFollowsTheTargetRule) {
    struct Case {
        const char* what;
        double vx;            // before the step, on the ground
        double dx, dy;        // the robot relative to the monster
        double expected;      // speed after the step
    } cases[] = {
        {"chasing right halves the target on the ground", 2.1, 150, 0, 2.1},
        {"turns to chase left at once", 2.1, -150, 0, -2.1},
        {"right under the robot a rightward monster stops", 2.1, 0.5, -100, 0},
        {"right under the robot a leftward one keeps rolling", -2.1, 0.5, -100, -1.05},
        {"far away a leftward one slows on the ground", -3, 400, 0, -1.5},
    };
    for (const auto& c : cases) {
        Monsters s(FLOOR + ONE_MONSTER);
        s.stand(0, c.vx);
        s.put(c.dx, c.dy);
        s.step();
        EXPECT_DOUBLE_EQ(s.monster().v.x, c.expected) << c.what;
        EXPECT_TRUE(s.monster().grounded) << c.what;
    }
}

TEST(MonstersTest, AGroundedChaserCrawlsAt2Point1AndAnAirborneOneAt4Point2) {
    Monsters s(FLOOR + ONE_MONSTER);
    Enemy& m = s.stand(-100);
    s.put(50, 0);
    for (int i = 0; i < 5; ++i) {
        double x = m.x;
        s.step();
        EXPECT_NEAR(m.x - x, 2.1, 1e-9);
        EXPECT_EQ(m.y, 0);
    }
    EXPECT_EQ(m.anim, "startCrawl");

    m.x = -100, m.y = -200, m.grounded = false;  // falling, 150 from the robot
    s.put(50, -200);
    for (int i = 0; i < 3; ++i) {
        double x = m.x;
        s.step();
        EXPECT_NEAR(m.x - x, 4.2, 1e-9);
    }
}

TEST(MonstersTest, DirectlyBelowTheRobotItAimsNowhereButStillCrawls) {
    Monsters s(FLOOR + ONE_MONSTER);
    Enemy& m = s.stand(0);
    s.put(0.9, -120);
    s.step();
    EXPECT_EQ(m.v.x, 0);
    EXPECT_EQ(m.anim, "startCrawl");
}

TEST(MonstersTest, AFreshMonsterIdlesAndAWakeOneGoesBackThroughStartIdle) {
    Monsters s(FLOOR + ONE_MONSTER);
    Enemy& m = s.stand(0);
    s.put(400, 0);
    s.step();
    EXPECT_EQ(m.anim, "idle");
    EXPECT_EQ(m.currentLabel(), "idle");
    // Already idling, "startIdle" is not taken, so the idle loop runs on undisturbed.
    m.gotoAndPlay(10);
    s.step();
    EXPECT_EQ(m.anim, "idle");
    EXPECT_EQ(m.currentFrame(), 10);

    s.put(150, 0);
    s.step();
    EXPECT_EQ(m.currentLabel(), "startCrawl");
    s.put(400, 0);
    s.step();
    EXPECT_EQ(m.anim, "startIdle");
    EXPECT_EQ(m.currentLabel(), "startIdle");
}

TEST(MonstersTest, AGroundedMonsterAtAWallHopsInTheNextFrameAndIsOnlyPushedInTheAir) {
    Monsters s(WALL + ONE_MONSTER);
    Enemy& m = s.stand(60, 2.1);
    s.put(200, 0);
    s.step();
    s.step();
    EXPECT_FALSE(m.jump);
    s.step();  // the right point, 14 to the side, reaches the wall's left edge at 80
    EXPECT_DOUBLE_EQ(m.x, 80 - 14 - 0.2);
    EXPECT_EQ(m.v.x, 0);
    EXPECT_TRUE(m.jump);
    EXPECT_FALSE(s.played("jump"));

    s.step();
    EXPECT_TRUE(s.played("jump"));
    EXPECT_FALSE(m.jump);
    EXPECT_FALSE(m.grounded);
    EXPECT_DOUBLE_EQ(m.v.y, (4 - 30) * 0.9);
    // Still beside the wall on the way up: pushed out, with no new hop asked for.
    EXPECT_DOUBLE_EQ(m.x, 80 - 14 - 0.2);
    EXPECT_FALSE(m.jump);
}

TEST(MonstersTest, AMonsterOnASwitchHoldsItDownAndNeverHopsAtTheWall) {
    // The switch lies on the floor, 40 .. 80, and the wall beside it stands on the floor's
    // wall cell, at 80 .. 120 from y = -80.
    Monsters s("<blocks><b x=\"-30\" y=\"0\" sx=\"60\" sy=\"1\" />"
               "<b x=\"2\" y=\"-2\" sx=\"1\" sy=\"2\" /></blocks>"
               "<switches><b x=\"1\" y=\"-1\" /></switches>" + ONE_MONSTER);
    Enemy& m = s.stand(50);
    m.y = -40;
    s.put(200, -40);
    for (int i = 0; i < 12; ++i) {
        s.step();
        EXPECT_FALSE(m.jump) << i;
    }
    EXPECT_DOUBLE_EQ(m.x, 80 - 14 - 0.2);
    EXPECT_TRUE(m.onSwitch);
    EXPECT_TRUE(s.engine->switches[0]->tempActive);
}

TEST(MonstersTest, ALeapAtCloseRangeAttacksUnlessTheRobotIsAlreadyLost) {
    for (bool lost : {false, true}) {
        Monsters s(FLOOR + ONE_MONSTER);
        Enemy& m = s.stand(0);
        s.put(40, 0);
        s.engine->dead = lost;
        s.step();
        EXPECT_DOUBLE_EQ(m.v.y, (4 - 30) * 0.9) << lost;
        EXPECT_FALSE(m.grounded) << lost;
        EXPECT_TRUE(s.played("jump")) << lost;
        EXPECT_EQ(s.played("monsterAttack"), !lost) << lost;
        EXPECT_EQ(m.anim, "") << lost;  // no animation is asked for in leap range
    }
}

TEST(MonstersTest, ABouncyBlockLaunchesAMonsterWithoutGivingItFooting) {
    Monsters s("<bouncies><b x=\"0\" y=\"0\" /></bouncies>"
               "<enemies><b x=\"20\" y=\"-2\" /></enemies>");
    s.put(400, 0);
    Enemy& m = s.monster();
    s.step();
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.v.y, -50);
    EXPECT_FALSE(m.grounded);
    EXPECT_EQ(s.engine->bouncies[0]->currentFrame(), 2);
    EXPECT_TRUE(s.engine->bouncies[0]->isPlaying());
}

TEST(MonstersTest, MonstersFallThroughLavaAndTubes) {
    Monsters s("<tubeblocks><b x=\"0\" y=\"0\" sx=\"1\" sy=\"2\" ftp=\"0\" /></tubeblocks>"
               "<lavas><b x=\"2\" y=\"0\" sx=\"1\" sy=\"1\" /></lavas>"
               "<enemies><b x=\"20\" y=\"0\" /><b x=\"100\" y=\"0\" /></enemies>");
    s.put(-400, 0);
    for (int i = 0; i < 3; ++i) s.step();
    for (auto& m : s.engine->enemies) {
        EXPECT_GT(m->y, 0);
        EXPECT_FALSE(m->grounded);
        EXPECT_FALSE(m->dead);
    }
}

TEST(MonstersTest, ADeadMonsterFallsUndampedAndNeverMovesSideways) {
    Monsters s(ONE_MONSTER);
    Enemy& m = s.monster();
    m.dead = true;
    m.v = {5, 0};
    m.y = -300;
    s.put(10, -300);
    s.step();
    s.step();
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.v.y, 8);
    EXPECT_EQ(m.y, -288);
    EXPECT_FALSE(s.played("jump"));
}

TEST(MonstersTest, AMonsterWalksOverAKeyTakesItAndWrapsWithIt) {
    // The key's cell is 40 .. 80 on the floor; the middle of its bottom edge is at (60, 0).
    Monsters s(FLOOR + "<keys><b x=\"1\" y=\"-1\" type=\"2\" /></keys>" + ONE_MONSTER);
    Key& key = *s.engine->keys[0];
    Enemy& m = s.stand(50);
    s.put(400, 0);
    s.engine->loop_monsterPickup();
    EXPECT_EQ(m.carrying, nullptr);  // 10 away is out of reach
    m.x = 50.5;
    s.engine->loop_monsterPickup();
    ASSERT_EQ(m.carrying, &key);
    EXPECT_EQ(key.carried, &m);
    EXPECT_EQ(key.parent(), s.engine->playerLayer.get());

    m.y = 498, m.v.y = 10, m.grounded = false;
    double kx = key.x;
    s.step();
    EXPECT_EQ(m.y, -500);
    EXPECT_EQ(key.y, -540);
    EXPECT_DOUBLE_EQ(key.x, kx - (kx - (m.x - 10)) / 4);
}

TEST(MonstersTest, AMonsterCarryingAKeyOpensItsDoorAndWalksOn) {
    Monsters s(FLOOR + "<doors><b x=\"2\" y=\"-1\" sx=\"1\" sy=\"1\" door=\"2\" /></doors>"
               "<keys><b x=\"-5\" y=\"-1\" type=\"2\" /></keys>" + ONE_MONSTER);
    Key& key = *s.engine->keys[0];
    BuildingBlock& door = *s.engine->doors[0];
    Enemy& m = s.stand(64.2, 2.1);
    s.give(key, m, m);
    s.put(200, 0);
    s.step();  // the right point reaches the door at 80
    EXPECT_EQ(door.galpha, 0);
    EXPECT_FALSE(key.visible);
    EXPECT_EQ(key.parent(), nullptr);
    EXPECT_EQ(m.carrying, nullptr);
    EXPECT_DOUBLE_EQ(m.x, 66.3);  // not pushed out
    EXPECT_FALSE(m.jump);
    s.engine->loop_monsterPickup();  // a spent key is never taken again
    EXPECT_EQ(m.carrying, nullptr);
}

// The robot stands at (0, 0); a monster on the same spot has its middle 16 from the robot's.
struct Attack : Monsters {
    explicit Attack(const std::string& monsters)
        : Monsters(FLOOR + "<tazers><b x=\"5\" y=\"-3\" /></tazers>"
                           "<keys><b x=\"5\" y=\"-5\" type=\"3\" /></keys>" + monsters) {
        put(0, 0);
    }
    Tazer& tazer() { return *engine->tazers[0]; }
    void arm() { give(tazer(), robot(), robot()); }
};

TEST(MonstersTest, TheAttackReachIsTwentyBetweenTheMiddles) {
    struct Case {
        double mx, my;
        bool lost;
    } cases[] = {{0, 0, true}, {19.9, -16, true}, {0, 36, false}, {20, -16, false}};
    for (const auto& c : cases) {
        Attack s(ONE_MONSTER);
        s.monster().x = c.mx, s.monster().y = c.my;
        s.engine->loop_attackPlayer();
        EXPECT_EQ(s.engine->dead, c.lost) << c.mx << "," << c.my;
    }
}

TEST(MonstersTest, ATazerKillsTheMonsterAndIsSpent) {
    Attack s("<enemies><b x=\"0\" y=\"10\" /></enemies>");
    s.put(0, 10);
    s.arm();
    Enemy& m = s.monster();
    Key& key = *s.engine->keys[0];
    s.give(key, m, m);
    // The bottom half stands one cell to the right: the burst is placed in its coordinates.
    s.engine->effectsLayerBottom->x = 40;
    s.engine->loop_attackPlayer();

    EXPECT_FALSE(s.engine->dead);
    EXPECT_TRUE(m.dead);
    EXPECT_EQ(m.anim, "dead");
    EXPECT_EQ(m.v.y, -30);
    Tazer& t = s.tazer();
    EXPECT_FALSE(t.visible);
    EXPECT_EQ(t.parent(), nullptr);
    EXPECT_EQ(t.carried, &s.robot());  // spent, not free
    EXPECT_EQ(s.robot().carrying, nullptr);
    EXPECT_EQ(m.carrying, nullptr);  // the key is put down where it died
    EXPECT_EQ(key.carried, nullptr);
    ASSERT_GE(s.engine->sparkEffects.size(), 5u);
    for (auto& spark : s.engine->sparkEffects) {
        EXPECT_EQ(spark->parent(), s.engine->effectsLayerBottom.get());
        EXPECT_EQ(spark->x, -40);
    }
    // A dead monster is out of the fight for good.
    s.engine->loop_attackPlayer();
    EXPECT_FALSE(s.engine->dead);
}

TEST(MonstersTest, OfTwoMonstersReachingATazerInOneFrameTheSecondWins) {
    Attack s("<enemies><b x=\"0\" y=\"0\" /><b x=\"1\" y=\"0\" /></enemies>");
    s.arm();
    s.engine->loop_attackPlayer();
    EXPECT_TRUE(s.monster(0).dead);
    EXPECT_FALSE(s.monster(1).dead);
    EXPECT_TRUE(s.engine->dead);
    EXPECT_TRUE(s.engine->endTimer && s.engine->endTimer->pending());
}

TEST(MonstersTest, LavaUnderTheRobotsFeetEndsTheStage) {
    struct Case {
        double x, y;
        bool lost;
    } cases[] = {{20, 0, true}, {20, 30, true}, {-1, 0, false}, {20, -0.5, false}};
    for (const auto& c : cases) {
        Monsters s("<lavas><b x=\"0\" y=\"0\" sx=\"1\" sy=\"1\" /></lavas>");
        s.put(c.x, c.y);
        s.engine->loop_attackPlayer();
        EXPECT_EQ(s.engine->dead, c.lost) << c.x << "," << c.y;
        EXPECT_EQ(s.played("die"), c.lost) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace halvo
