// Carrying on small stages: the robot's reach and choice, where pieces are put down, the
// bouncy block's side-step, a monster's pick-up, and free pieces falling, landing and
// changing halves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/enemy.h"
#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::stage;

std::string cell(const char* section, double x, double y, const std::string& extra = "") {
    return "<" + std::string(section) + "><b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"" + extra + " /></" + section + ">";
}

std::string block(double x, double y, double sx = 1, double sy = 1, const char* section = "blocks",
                  const std::string& extra = "") {
    return cell(section, x, y, " sx=\"" + std::to_string(sx) + "\" sy=\"" + std::to_string(sy) + "\"" + extra);
}

// A long floor whose top edge lies on the seam, and the gate out of the way.
const std::string FLOOR = block(-30, 0, 60, 1) + "<gate x=\"20\" y=\"-8\" />";

struct Play : test::Stage {
    explicit Play(const std::string& inner) : Stage(stage(inner)) { engine->startEngine(); }
    void press(int code) {
        KeyEvent e{code};
        platform.root.dispatchKeyDown(e);
    }
    void release(int code) {
        KeyEvent e{code};
        platform.root.dispatchKeyUp(e);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) platform.runFrame();
    }
    // One press of the carry control, taking a frame for the press and one for the release.
    void carry() {
        press(keycode::DOWN);
        frames(1);
        release(keycode::DOWN);
        frames(1);
    }
    Player& robot() { return *engine->player; }
    void stand(double x, double y) {
        robot().x = x, robot().y = y;
        frames(2);
        ASSERT_TRUE(robot().grounded);
    }
    // The piece's x in engine coordinates, whichever layer holds it.
    static double engineX(const Carriable& c) { return c.x + (c.parent() ? c.parent()->x : 0); }
    long cues(const std::string& id) {
        auto ids = audio().startedIds();
        return std::count(ids.begin(), ids.end(), id);
    }
};

Carriable& only(HalvosEngine& e, const std::string& section) {
    if (section == "keys") return *e.keys.at(0);
    if (section == "tazers") return *e.tazers.at(0);
    if (section == "batts") return *e.batts.at(0);
    return *e.bouncies.at(0);
}

TEST(CarryingTest, ThePickUpReachIsMeasuredFromThePieceCentre) {
    // Centre to position: 52 for most pieces, 68 for a bouncy block (60 across, 32 up).
    struct Case {
        const char* section;
        double px;          // the robot stands at (px, 0)
        double x, y;        // the piece, in its carry layer
        double topOffset;   // of the top carry layer
        bool taken;
    } cases[] = {
        {"keys", 0, 28, -40, 0, true},         // exactly 52
        {"keys", 0, 28.01, -40, 0, false},
        {"keys", 0, 40, -52, 0, false},        // 68: a bouncy block's reach only
        {"bouncies", 0, 40, -52, 0, true},
        {"bouncies", 0, 40.01, -52, 0, false},
        {"keys", 0, 68, -40, -40, true},       // the layer's offset counts
        {"tazers", 20, 40, -40, 0, true},      // the next cell on the same floor: 44.7
        {"batts", 20, 80, -40, 0, false},      // two cells along: 82.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " at " + std::to_string(c.x));
        Play s(FLOOR + cell(c.section, 5, -5, std::string(c.section) == "keys" ? " type=\"2\"" : ""));
        HalvosEngine& e = *s.engine;
        Carriable& piece = only(e, c.section);
        piece.x = c.x, piece.y = c.y;
        e.carryLayerTop->x = c.topOffset;
        s.robot().x = c.px, s.robot().y = 0;
        s.audio().log.clear();

        e.carryBtnPressed();
        EXPECT_EQ(s.robot().anim, "pickup");
        if (!c.taken) {
            EXPECT_EQ(s.robot().carrying, nullptr);
            EXPECT_EQ(piece.parent(), e.carryLayerTop.get());
            EXPECT_EQ(s.cues("switchPress"), 0);
            continue;
        }
        EXPECT_EQ(s.robot().carrying, &piece);
        EXPECT_EQ(piece.carried, &s.robot());
        EXPECT_EQ(piece.parent(), e.playerLayer.get());
        EXPECT_EQ(piece.x, c.x + c.topOffset);  // now in engine coordinates
        EXPECT_FALSE(piece.grounded);
        EXPECT_EQ(s.cues("switchPress"), 1);
    }
}

TEST(CarryingTest, OnlyTheNearestFreePieceIsConsidered) {
    // The robot stands at (0, 0); pieces lie in the row above the floor.
    {
        // The nearest is a key out of its reach: the bouncy block behind it, within its own
        // larger reach, is not taken instead.
        Play s(FLOOR + cell("keys", 1, -1, " type=\"2\"") + cell("bouncies", 1, -1));
        s.engine->keys[0]->x = 40, s.engine->keys[0]->y = -50;       // 66.6
        s.engine->bouncies[0]->x = 40, s.engine->bouncies[0]->y = -52;  // 68
        s.robot().x = 0, s.robot().y = 0;
        s.engine->carryBtnPressed();
        EXPECT_EQ(s.robot().carrying, nullptr);
    }
    {
        // Both within reach: the battery is nearer, though keys come first in the lists.
        Play s(FLOOR + cell("keys", 1, -1, " type=\"2\"") + cell("batts", 1, -1));
        s.engine->keys[0]->x = 20, s.engine->keys[0]->y = -60;  // 44.7
        s.engine->batts[0]->x = 10, s.engine->batts[0]->y = -60;  // 42.4
        s.robot().x = 0, s.robot().y = 0;
        s.engine->carryBtnPressed();
        EXPECT_EQ(s.robot().carrying, s.engine->batts[0].get());
    }
    {
        // A spent key right at the robot is no candidate.
        Play s(FLOOR + cell("keys", 0, -1, " type=\"2\"") + cell("tazers", 1, -1));
        Key& spent = *s.engine->keys[0];
        spent.carried = &s.robot();
        spent.parent()->removeChild(&spent);
        s.robot().x = 20, s.robot().y = 0;
        s.engine->carryBtnPressed();
        EXPECT_EQ(s.robot().carrying, s.engine->tazers[0].get());
    }
}

TEST(CarryingTest, APieceIsPutDownInTheCellOfTheRobot) {
    struct Case {
        bool grounded;
        double px, py;
        double x, y;  // the cell taken, engine x and layer y
        bool top;
    } cases[] = {
        {true, 20, 0, 0, -40, true},       // the cell above the floor it stands on
        {false, 20, -10, 0, -40, true},    // the cell that holds its position
        {false, -5, 30, -40, 0, false},
        {true, 79.9, 120, 40, 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
        Play s(FLOOR + cell("keys", 0, -1, " type=\"3\""));
        HalvosEngine& e = *s.engine;
        e.carryLayerTop->x = -40;
        e.carryLayerBottom->x = 80;
        Key& key = *e.keys[0];
        s.robot().x = -20, s.robot().y = 0;
        e.carryBtnPressed();
        ASSERT_EQ(s.robot().carrying, &key);
        // As the robot carried it: mirrored, tilted, and falling when it was taken.
        key.scaleX = -1, key.rotation = 30, key.v.y = 12;
        s.robot().x = c.px, s.robot().y = c.py, s.robot().grounded = c.grounded;
        s.audio().log.clear();

        e.carryBtnPressed();
        EXPECT_EQ(s.robot().carrying, nullptr);
        EXPECT_EQ(key.carried, nullptr);
        Layer& layer = c.top ? *e.carryLayerTop : *e.carryLayerBottom;
        EXPECT_EQ(key.parent(), &layer);
        EXPECT_EQ(key.x, c.x - layer.x);
        EXPECT_EQ(key.y, c.y);
        EXPECT_EQ(key.scaleX, 1);
        EXPECT_EQ(key.rotation, 0);
        EXPECT_EQ(key.v.y, 12);  // a piece keeps its fall while carried
        EXPECT_TRUE(s.audio().startedIds().empty());  // putting down is silent
    }
}

TEST(CarryingTest, APiecePutDownWhileStandingSettlesInTheSameFrame) {
    Play s(FLOOR + cell("batts", 1, -1));
    s.stand(20, 0);
    s.carry();
    Battery& batt = *s.engine->batts[0];
    ASSERT_EQ(s.robot().carrying, &batt);
    s.frames(10);  // it rides above the robot, which sinks 3.6 into its floor in each move
    EXPECT_NEAR(batt.y, 3.6 - 70, 0.5);
    s.audio().log.clear();

    s.press(keycode::DOWN);
    s.frames(1);
    // Its first fall takes its bottom edge below the seam and into the floor of the bottom
    // half, whose carry layer then holds it: it rides with the floor it lies on.
    EXPECT_EQ(batt.parent(), s.engine->carryLayerBottom.get());
    EXPECT_EQ(batt.x, 0);
    EXPECT_EQ(batt.y, -40);
    EXPECT_TRUE(batt.grounded);
    EXPECT_EQ(s.cues("switchPress"), 1);  // it landed at once, after leaving the robot
    s.release(keycode::DOWN);
    s.frames(3);
    EXPECT_EQ(batt.y, -40);
    EXPECT_EQ(s.cues("switchPress"), 1);
}

TEST(CarryingTest, TakingOrPuttingDownABatteryRewiresAtOnce) {
    // The battery powers the wire beside it, which opens the electric door beyond.
    Play s(FLOOR + cell("batts", 0, -1) + cell("wires", 1, -1) + block(2, -1, 1, 1, "doors", " door=\"1\""));
    HalvosEngine& e = *s.engine;
    ASSERT_EQ(e.doors[0]->galpha, 0);
    s.robot().x = 20, s.robot().y = 0, s.robot().grounded = true;
    e.carryBtnPressed();
    ASSERT_EQ(s.robot().carrying, e.batts[0].get());
    EXPECT_EQ(e.doors[0]->galpha, 1);
    e.carryBtnPressed();
    EXPECT_EQ(e.doors[0]->galpha, 0);
}

TEST(CarryingTest, ABouncyBlockPutDownWithoutHeadroomSendsTheRobotAside) {
    // The robot stands at x = 20 and puts the block into the cell 0..40 above the floor.
    struct Case {
        const char* name;
        std::string extra;
        double x;  // where the robot is afterwards
    } cases[] = {
        {"room above", "", 20},
        {"roof", block(0, -3), -20},
        {"roof and a block up to the left", block(0, -3) + block(-1, -2), 60},
        {"roof and a block to the left", block(0, -3) + block(-1, -1), 60},
        {"roof of a switch", cell("switches", 0, -3), -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra pieces' sections come after the floor's.
        Play s(block(-30, 0, 60, 1) + c.extra + cell("bouncies", 1, -1) + "<gate x=\"20\" y=\"-8\" />");
        s.robot().x = 20, s.robot().y = 0, s.robot().grounded = true;
        s.engine->carryBtnPressed();
        ASSERT_EQ(s.robot().carrying, s.engine->bouncies[0].get());
        s.engine->carryBtnPressed();
        EXPECT_EQ(s.engine->bouncies[0]->x, 0);
        EXPECT_EQ(s.robot().x, c.x);
    }
}

TEST(CarryingTest, ABouncyBlockPutDownWithHeadroomLaunchesTheRobotAtOnce) {
    Play s(FLOOR + cell("bouncies", 1, -1));
    s.stand(20, 0);
    s.carry();
    ASSERT_NE(s.robot().carrying, nullptr);
    s.frames(5);
    s.audio().log.clear();
    s.press(keycode::DOWN);
    s.frames(1);
    EXPECT_EQ(s.robot().y, -40);  // on the block's top
    EXPECT_EQ(s.robot().v.y, -50);
    EXPECT_EQ(s.cues("bouncy"), 1);
    s.frames(2);
    EXPECT_LT(s.robot().y, -100);
}

TEST(CarryingTest, AFreePieceLandsOnSomePiecesAndFallsThroughOthers) {
    // A key falls from high above onto the cell (0, 0); the floor lies below that cell.
    struct Case {
        const char* name;
        std::string below;
        double y;  // where the key comes to rest
    } cases[] = {
        {"block", block(0, 0), -40},
        {"door", block(0, 0, 1, 1, "doors", " door=\"1\""), -40},
        {"bouncy block", cell("bouncies", 0, 0), -40},
        {"key", cell("keys", 0, 0, " type=\"4\""), -40},
        {"battery", cell("batts", 0, 0), -40},
        {"switch", cell("switches", 0, 0), -40},
        {"tazer", cell("tazers", 0, 0), 0},
        {"tube block", block(0, 0, 1, 1, "tubeblocks"), 0},
        {"lava", block(0, 0, 1, 1, "lavas"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Play s(block(-30, 1, 60, 1) + c.below + cell("keys", 0, -6, " type=\"2\"") + "<gate x=\"20\" y=\"-8\" />");
        Key& key = *s.engine->keys.back();
        s.frames(40);
        EXPECT_EQ(key.y, c.y);
        EXPECT_TRUE(key.grounded);
        if (!s.engine->switches.empty()) {
            EXPECT_FALSE(s.engine->switches[0]->active);
        }
    }
}

TEST(CarryingTest, AFreePieceFallsWhenTheDoorUnderItFades) {
    Play s(block(-30, 1, 60, 1) + block(0, 0, 1, 1, "doors", " door=\"3\"") + cell("keys", 0, -1, " type=\"2\"") +
           "<gate x=\"20\" y=\"-8\" />");
    Key& key = *s.engine->keys[0];
    s.frames(3);
    EXPECT_EQ(key.y, -40);
    s.engine->doors[0]->galpha = 0;
    s.engine->doors[0]->alpha = 0.05;
    s.frames(20);
    EXPECT_EQ(key.y, 0);
}

TEST(CarryingTest, ALandingSnapsToTheGridAndCuesLeavingAndLanding) {
    struct Case {
        double x, landed;
    } cases[] = {{-20, 0}, {20, 40}, {-21, -40}, {59, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Play s(FLOOR + cell("keys", 0, -4, " type=\"2\""));
        Key& key = *s.engine->keys[0];
        key.x = c.x;
        s.audio().log.clear();
        s.frames(1);
        EXPECT_FALSE(key.grounded);  // it starts in mid-air
        EXPECT_EQ(s.cues("switchPress"), 1);
        s.frames(20);
        EXPECT_EQ(key.x, c.landed);
        EXPECT_EQ(key.y, -40);
        EXPECT_EQ(key.v.y, 0);
        EXPECT_EQ(s.cues("switchPress"), 2);
    }
}

TEST(CarryingTest, APieceCrossingTheSeamOrWrappingKeepsItsEngineX) {
    {
        // Falling from the top half, slid by 15, into the bottom one.
        Play s(block(-30, 3, 60, 1) + cell("keys", 2, -2, " type=\"2\"") + "<gate x=\"20\" y=\"-8\" />");
        HalvosEngine& e = *s.engine;
        e.blockLayerTop->x = e.blockLayerTop->X = -15;
        e.lineUpLayers();
        Key& key = *e.keys[0];
        const double x = Play::engineX(key);
        ASSERT_EQ(x, 65);
        while (key.parent() == e.carryLayerTop.get() && e.roundTime < 20) {
            s.frames(1);
            if (key.y + 40 <= 0) {
                EXPECT_EQ(Play::engineX(key), x);
            }
        }
        ASSERT_EQ(key.parent(), e.carryLayerBottom.get());
        EXPECT_GT(key.y + 40, 0);
        EXPECT_EQ(Play::engineX(key), x);
        s.frames(20);
        EXPECT_EQ(key.y, 80);
        EXPECT_EQ(Play::engineX(key), 80);  // snapped to the bottom half's grid
    }
    {
        // Falling out of the bottom edge comes back at the top, into the top layer.
        Play s(cell("keys", 1, 12, " type=\"2\"") + "<gate x=\"20\" y=\"-8\" />");
        HalvosEngine& e = *s.engine;
        e.blockLayerTop->x = e.blockLayerTop->X = -40;
        e.lineUpLayers();
        Key& key = *e.keys[0];
        while (key.parent() == e.carryLayerBottom.get() && e.roundTime < 20) s.frames(1);
        EXPECT_EQ(key.parent(), e.carryLayerTop.get());
        EXPECT_EQ(key.y, -500);
        EXPECT_EQ(Play::engineX(key), 40);
    }
}

TEST(CarryingTest, ACarriedKeyOpensItsDoorAndIsSpentForGood) {
    Play s(FLOOR + block(3, -2, 1, 2, "doors", " door=\"2\"") + cell("keys", 1, -1, " type=\"2\""));
    HalvosEngine& e = *s.engine;
    Key& key = *e.keys[0];
    s.stand(20, 0);
    s.carry();
    ASSERT_EQ(s.robot().carrying, &key);
    s.press(keycode::RIGHT);
    s.frames(20);
    s.release(keycode::RIGHT);
    EXPECT_EQ(e.doors[0]->galpha, 0);
    EXPECT_EQ(s.robot().carrying, nullptr);
    EXPECT_EQ(key.carried, &s.robot());
    EXPECT_FALSE(key.visible);
    double y = key.y;
    s.frames(30);
    EXPECT_EQ(key.y, y);  // it never falls again
    key.x = s.robot().x, key.y = s.robot().y - 40;
    s.carry();
    EXPECT_EQ(s.robot().carrying, nullptr);  // nor is it taken again
}

TEST(CarryingTest, AMonsterTakesAPieceWithinItsReachAndPutsItDownBelowItsMiddle) {
    Play s(FLOOR + cell("keys", 1, -1, " type=\"2\"") + cell("batts", 3, -1) + "<enemies><b x=\"0\" y=\"0\" /></enemies>");
    HalvosEngine& e = *s.engine;
    Enemy& m = *e.enemies[0];
    Key& key = *e.keys[0];
    e.carryLayerTop->x = -40;
    // The key's centre, at (20, -20) in engine coordinates, lies 48 from the monster: out
    // of its reach.
    m.x = 20 - 48, m.y = -20;
    e.carryPressed(key, m);
    EXPECT_EQ(m.carrying, nullptr);
    m.x = 20 - 47.9;
    s.audio().log.clear();
    e.carryPressed(key, m);
    EXPECT_EQ(m.carrying, &key);
    EXPECT_EQ(key.carried, &m);
    EXPECT_EQ(key.parent(), e.playerLayer.get());
    EXPECT_EQ(key.x, 0);  // engine coordinates
    EXPECT_EQ(s.cues("switchPress"), 1);

    // A monster holds one piece at a time.
    e.carryPressed(*e.batts[0], m);
    EXPECT_EQ(e.batts[0]->carried, nullptr);

    // Put down where the piece is, in the cell that holds the monster's middle.
    key.x = 53, key.y = 0, key.scaleX = -1;
    m.y = 75;
    e.carryPressed(key, m);
    EXPECT_EQ(m.carrying, nullptr);
    EXPECT_EQ(key.carried, nullptr);
    EXPECT_EQ(key.parent(), e.carryLayerBottom.get());
    EXPECT_EQ(key.y, 40);
    EXPECT_EQ(Play::engineX(key), 40);
    EXPECT_EQ(key.scaleX, -1);  // left as the monster carried it
}

}  // namespace
}  // namespace halvo
