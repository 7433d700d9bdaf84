// Tubes: which pairs open, the hum, and the robot's passage through the seam and the wrap.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

// A tube block's stage text entry, in cells.
std::string tube(int x, int y, int sx, int sy) {
    return "<b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" sx=\"" +
           std::to_string(sx) + "\" sy=\"" + std::to_string(sy) + "\" />";
}

// Tubes over a floor at y = 200 .. 240, with the gate far out of the way.
std::string tubeStage(const std::string& tubes) {
    return stage("<blocks><b x=\"-12\" y=\"5\" sx=\"24\" sy=\"1\" /></blocks><tubeblocks>" + tubes +
                 "</tubeblocks><gate x=\"-12\" y=\"-12\" />");
}

struct Tubes : Stage {
    explicit Tubes(const std::string& tubes) : Stage(tubeStage(tubes)) { engine->startEngine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) platform.runFrame();
    }
    Player& robot() { return *engine->player; }
    BuildingBlock& tube(size_t i) { return *engine->tubeBlocks.at(i); }
    void drop(double x, double y, double vy) {
        robot().x = x, robot().y = y;
        robot().v = {0, vy};
    }
    // The robot's tube state as the trace names it, with the tube's index: "travel0", "partner1".
    std::string state() {
        const Player& p = robot();
        if (!p.inTube && !p.inMoveTube) return "none";
        auto index = [&](const BuildingBlock* t) {
            for (size_t i = 0; i < engine->tubeBlocks.size(); ++i) {
                if (engine->tubeBlocks[i].get() == t) return std::to_string(i);
            }
            return std::string("?");
        };
        return (p.inTube == p.inMoveTube ? "travel" : "partner") + index(p.inTube);
    }
    // Runs until the robot lands (at most `n` frames) and returns the states it passed
    // through, repeats merged.
    std::vector<std::string> passage(int n) {
        std::vector<std::string> seen{state()};
        for (int i = 0; i < n && !robot().grounded; ++i) {
            frames(1);
            if (state() != seen.back()) seen.push_back(state());
        }
        return seen;
    }
    int hums() {
        auto ids = audio().startedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), "tubeActive"));
    }
    int humStops() {
        return static_cast<int>(std::count_if(audio().log.begin(), audio().log.end(), [](auto& e) {
            return !e.start && e.id == "tubeActive";
        }));
    }
};

using States = std::vector<std::string>;

// A 2 x 3 tube ending at the seam over a 2 x 3 tube starting at it.
const std::string SEAMPAIR = tube(0, -3, 2, 3) + tube(0, 0, 2, 3);

TEST(TubesTest, PairingNeedsTheSameWidthAndEngineXAtAJunction) {
    struct Case {
        const char* name;
        std::string tubes;
        double topOffset;  // cells the top half stands shifted
        bool open;
        int pos0, pos1;  // tubePos after pairing
    } cases[] = {
        {"seam", SEAMPAIR, 0, true, 1, -1},
        {"seam, lower listed first", tube(0, 0, 2, 3) + tube(0, -3, 2, 3), 0, true, -1, 1},
        {"seam, shifted half lined up", tube(1, -3, 2, 3) + tube(0, 0, 2, 3), -1, true, 1, -1},
        {"outer", tube(0, -13, 2, 3) + tube(0, 10, 2, 3), 0, true, -1, 1},
        {"different widths", tube(0, -3, 1, 3) + tube(0, 0, 2, 3), 0, false, 1, -1},
        {"one cell apart", tube(1, -3, 2, 3) + tube(0, 0, 2, 3), 0, false, 1, -1},
        {"gap above the seam", tube(0, -4, 2, 3) + tube(0, 0, 2, 3), 0, false, 1, -1},
        {"outer edge against the seam", tube(0, -13, 2, 3) + tube(0, 0, 2, 3), 0, false, -1, -1},
    };
    for (const auto& c : cases) {
        Tubes s(c.tubes);
        if (c.topOffset != 0) {
            s->blockLayerTop->x = s->blockLayerTop->X = c.topOffset * BLOCKSIZE;
            s->checkShiftChange();
        }
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(s.tube(i).tubeActive, c.open) << c.name << " tube " << i;
            EXPECT_EQ(s.tube(i).anim, c.open ? "tubeOpen" : "tube") << c.name << " tube " << i;
        }
        EXPECT_EQ(s.tube(0).tubePos, c.pos0) << c.name;
        EXPECT_EQ(s.tube(1).tubePos, c.pos1) << c.name;
        EXPECT_EQ(s.hums(), c.open ? 1 : 0) << c.name;
    }
}

TEST(TubesTest, AFallIntoTheUpperTubeIsPushedThroughTheSeamWithoutGravity) {
    Tubes s(SEAMPAIR);
    s.drop(40, -200, 0);
    States seen{s.state()};
    int travelFrames = 0;
    while (!s.robot().grounded && s.robot().y < 300) {
        bool wasTravelling = s.state() == "travel0";
        double vy = s.robot().v.y;
        s.frames(1);
        if (wasTravelling && s.state() == "travel0") {
            ++travelFrames;
            EXPECT_NEAR(s.robot().v.y - vy, 5.4, 1e-9);  // 1.8 per cell of height, nothing else
        }
        if (s.state() != seen.back()) seen.push_back(s.state());
    }
    EXPECT_EQ(seen, (States{"none", "travel0", "partner1", "none"}));
    EXPECT_GT(travelFrames, 0);
    EXPECT_TRUE(s.robot().grounded);  // out of the lower tube and onto the floor
    EXPECT_EQ(s.robot().y, 200);
}

TEST(TubesTest, AJumpThatStopsInTheUpperTubeIsCarriedBackDown) {
    // The upper tube is tall enough for the rising robot to stop inside it.
    Tubes s(tube(0, -8, 2, 8) + tube(0, 0, 2, 3));
    s.drop(40, 160, -30);
    EXPECT_EQ(s.passage(200),
              (States{"none", "travel1", "partner0", "none", "travel0", "partner1", "none"}));
    EXPECT_TRUE(s.robot().grounded);
    EXPECT_EQ(s.robot().y, 200);
}

TEST(TubesTest, TheOuterJunctionCarriesTheRobotThroughTheWrap) {
    // The top-edge tube is tall enough to give the robot the speed to leave the other one.
    Tubes s(tube(0, -13, 2, 6) + tube(0, 10, 2, 3));
    s.drop(40, -260, -20);
    States seen{s.state()};
    for (int i = 0; i < 100 && seen.size() < 4; ++i) {
        double y = s.robot().y;
        s.frames(1);
        if (s.state() == seen.back()) continue;
        seen.push_back(s.state());
        if (s.state() == "partner1") {
            EXPECT_LT(y, -400);  // came up through the top-edge tube
            EXPECT_GT(s.robot().y, 400);
        }
    }
    EXPECT_EQ(seen, (States{"none", "travel0", "partner1", "none"}));
    // Out of the upper end of the bottom-edge tube, still rising.
    EXPECT_LT(s.robot().y, 400);
    EXPECT_LT(s.robot().v.y, 0);
}

TEST(TubesTest, OpenTubesOfOtherWidthsEjectTheRobot) {
    for (int width : {1, 3}) {
        Tubes s(tube(0, -3, width, 3) + tube(0, 0, width, 3));
        ASSERT_TRUE(s.tube(0).tubeActive) << width;
        ASSERT_EQ(s.tube(0).anim, "tubeOpen") << width;
        EXPECT_EQ(s.hums(), 1) << width;
        s.drop(20 * width, -200, 0);
        double lowest = s.robot().y;
        for (int i = 0; i < 90; ++i) {
            s.frames(1);
            EXPECT_EQ(s.state(), "none") << width;
            lowest = std::max(lowest, s.robot().y);
        }
        EXPECT_LT(lowest, 0) << width;  // never through the seam
        EXPECT_GT(lowest, -60) << width;  // but it did get past the middle
    }
}

TEST(TubesTest, AClosedTubeThrowsTheRobotBackOncePastItsMiddle) {
    Tubes s(tube(0, -3, 2, 3));
    ASSERT_FALSE(s.tube(0).tubeActive);
    s.drop(40, -100, 0);
    // Falling above the middle (y = -60), the tube does nothing: plain gravity.
    double vy = 0;
    while (s.robot().v.y >= 0) {
        ASSERT_LE(s.robot().y, -60);
        vy = s.robot().v.y;
        s.frames(1);
        if (s.robot().v.y > 0) {
            EXPECT_NEAR(s.robot().v.y, (vy + 4) * 0.9, 1e-9);
        }
    }
    // The frame it passes the middle, the fall is cancelled and 12 goes upward.
    EXPECT_GT(s.robot().y, -60);
    EXPECT_EQ(s.robot().v.y, -12);
    // Rising with its feet in the tube, it gets 12 more each frame.
    s.frames(1);
    EXPECT_NEAR(s.robot().v.y, (-12 + 4) * 0.9 - 12, 1e-9);
    EXPECT_EQ(s.state(), "none");
}

TEST(TubesTest, ASlideClosesAPairAtOnceAndTheSnapBackReopensIt) {
    for (bool top : {true, false}) {
        Tubes s(SEAMPAIR);
        s.drop(-200, 160, 0);
        s.frames(2);  // the robot stands on the floor, away from both tubes
        Layer& half = top ? *s->blockLayerTop : *s->blockLayerBottom;
        int humStops = s.humStops();

        half.X = -BLOCKSIZE;
        s.frames(1);
        ASSERT_TRUE(half.moving) << top;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FALSE(s.tube(i).tubeActive) << top;
            EXPECT_EQ(s.tube(i).anim, "tube") << top;
        }
        EXPECT_EQ(s.humStops(), humStops + 1) << top;
        while (half.moving) s.frames(1);
        EXPECT_FALSE(s.tube(0).tubeActive) << top;  // lined up a cell apart: still closed

        half.X = 0;
        int hums = s.hums();
        s.frames(1);
        while (half.moving) {
            EXPECT_FALSE(s.tube(0).tubeActive) << top;
            s.frames(1);
        }
        // The snap frame.
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(s.tube(i).tubeActive) << top;
            EXPECT_EQ(s.tube(i).anim, "tubeOpen") << top;
            EXPECT_EQ(s.tube(i).currentFrame(), s.tube(i).timeline().frameOf("tubeOpen")) << top;
        }
        EXPECT_EQ(s.hums(), hums + 1) << top;
    }
}

TEST(TubesTest, TheHumRunsOnceWhileAnyTubeIsOpenAndStopsWithTheLast) {
    // Two open pairs and one tube that never pairs.
    Tubes s(SEAMPAIR + tube(4, -3, 2, 3) + tube(4, 0, 2, 3) + tube(8, -2, 2, 2));
    EXPECT_EQ(s.hums(), 1);
    EXPECT_EQ(s.tube(4).anim, "tube");
    s->checkShiftChange();
    EXPECT_EQ(s.hums(), 1);
    EXPECT_EQ(s.humStops(), 0);

    s->removeBlock(&s.tube(0));  // one pair left open
    EXPECT_EQ(s.hums(), 1);
    EXPECT_EQ(s.humStops(), 0);
    EXPECT_FALSE(s.tube(0).tubeActive);  // the removed tube's partner

    s->removeBlock(&s.tube(1));  // none left
    EXPECT_EQ(s.humStops(), 1);
    EXPECT_EQ(SoundControl::activeSound, NO_CHANNEL);
}

}  // namespace
}  // namespace halvo
