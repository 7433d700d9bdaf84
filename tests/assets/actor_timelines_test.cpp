// The robot's and the monster's timelines: where their labels stand, how their cycles loop
// and hold, and which actions and sounds their frames carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_library.h"
#include "assets/frame_events.h"
#include "platform/clip.h"

namespace halvo {
namespace {

// Steps a clip and returns the frames it showed.
std::vector<int> run(Clip& c, int ticks) {
    std::vector<int> shown;
    for (int i = 0; i < ticks; ++i) {
        c.advanceTree();
        shown.push_back(c.currentFrame());
    }
    return shown;
}

// Stands in for the game that runs the clips: hands out a set chance and notes what the
// frames ask for. Clips under test are attached to `stage`, whose host it is.
struct Actors : ::testing::Test, ClipHost {
    Node stage;
    std::vector<std::pair<int, std::string>> actions;  // (frame, action) the body asked for
    std::vector<std::string> sounds;                   // the sound events, in turn
    double chance = 0;

    Actors() { stage.clipHost = this; }
    double frameChance() override { return chance; }
    void frameEvent(Clip& c, int event) override {
        auto e = static_cast<FrameEvent>(event);
        std::string name(frameEventName(e));
        if (e == FrameEvent::spark || e == FrameEvent::smoke || e == FrameEvent::pickupEnd) {
            actions.emplace_back(c.currentFrame(), name);
        } else {
            sounds.push_back(name);
        }
    }
    // A clip of `className` on the stage.
    std::unique_ptr<Clip> actor(const char* className) {
        auto c = std::make_unique<Clip>(AssetLibrary::timeline(className));
        stage.addChild(c.get());
        return c;
    }
};

TEST_F(Actors, RobotLabelsStandWhereTheAnimationRulesNeedThem) {
    const Timeline& t = AssetLibrary::timeline("Player");
    EXPECT_EQ(t.frameCount, 366);
    struct Case {
        const char* label;
        int frame;
    };
    for (Case c : {Case{"idle", 1}, {"rollstart", 33}, {"roll", 43}, {"jumpstart", 74}, {"jump", 84},
                   {"win", 104}, {"dead", 181}, {"pickup", 253}, {"laying", 273}}) {
        EXPECT_EQ(t.frameOf(c.label), c.frame) << c.label;
    }
}

TEST_F(Actors, RobotCyclesLoopAtTheirActionFrames) {
    // A cycle's start-up runs into it, and its last frame sends it back to its label.
    struct Case {
        const char* from;
        int loopFrom;  // the last frame shown before the jump back
        int loopTo;
    };
    for (Case c : {Case{"idle", 31, 1}, {"rollstart", 72, 43}, {"jumpstart", 102, 84}, {"laying", 365, 273}}) {
        auto clip = actor("Player");
        Clip& body = *clip;
        body.gotoAndPlay(c.from);
        auto shown = run(body, 200);
        auto at = std::find(shown.begin(), shown.end(), c.loopFrom);
        ASSERT_NE(at, shown.end()) << c.from;
        ASSERT_NE(at + 1, shown.end());
        EXPECT_EQ(*(at + 1), c.loopTo) << c.from;
        EXPECT_TRUE(body.isPlaying()) << c.from;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), c.loopFrom + 1), 0) << c.from;  // never shown
    }
}

TEST_F(Actors, WinAndDeathHoldAndPickupEndsAtItsLastFrame) {
    struct Case {
        const char* label;
        int hold;
    };
    for (Case c : {Case{"win", 180}, {"dead", 252}, {"pickup", 272}}) {
        auto clip = actor("Player");
        Clip& body = *clip;
        body.gotoAndPlay(c.label);
        run(body, 120);
        EXPECT_EQ(body.currentFrame(), c.hold) << c.label;
        EXPECT_FALSE(body.isPlaying()) << c.label;
    }
    // The pickup hands back to the rules only at its end, once the clip has stopped there.
    auto ends = std::count_if(actions.begin(), actions.end(), [](auto& a) { return a.second == "pickupEnd"; });
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(actions.back(), (std::pair<int, std::string>{272, "pickupEnd"}));
}

TEST_F(Actors, DyingThrowsSparksAndSmokeAndSquintsTheHead) {
    auto clip = actor("Player");
    Clip& body = *clip;
    Clip head(AssetLibrary::timeline("PlayerHead"));
    head.name = "head";
    body.addChild(&head);
    body.gotoAndPlay("dead");
    run(body, 100);
    std::vector<std::pair<int, std::string>> expected;
    for (int f : {190, 194, 198, 199, 201, 205, 213, 215, 224, 226, 231, 234, 239, 247}) {
        bool spark = f == 190 || f == 198 || f == 215 || f == 231;
        expected.emplace_back(f, spark ? "spark" : "smoke");
    }
    EXPECT_EQ(actions, expected);
    // The head started squinting at 218 and holds its squint.
    EXPECT_EQ(head.currentFrame(), 45);
    EXPECT_EQ(head.currentLabel(), "squint");
    body.removeChild(&head);
}

TEST_F(Actors, HeadChoosesItsNextFaceByChance) {
    const Timeline& t = AssetLibrary::timeline("PlayerHead");
    EXPECT_EQ(t.frameCount, 45);
    struct Case {
        double chance;
        const char* next;
    };
    // Above 0.7 a blink follows, otherwise the idle face again; both from "idle" and "blink".
    for (Case c : {Case{0.71, "blink"}, {0.7, "idle"}, {0, "idle"}}) {
        for (const char* from : {"idle", "blink"}) {
            chance = c.chance;
            auto clip = actor("PlayerHead");
            Clip& head = *clip;
            head.gotoAndPlay(from);
            int choice = std::string(from) == "idle" ? 20 : 31;
            while (head.currentFrame() + 1 < choice) head.advanceTree();
            head.advanceTree();
            EXPECT_EQ(head.currentFrame(), t.frameOf(c.next)) << from << " " << c.chance;
            EXPECT_TRUE(head.isPlaying());
        }
    }
    Clip head(t);
    head.gotoAndPlay("squint");
    run(head, 30);
    EXPECT_EQ(head.currentFrame(), 45);
    EXPECT_FALSE(head.isPlaying());
}

TEST_F(Actors, MonsterCyclesAndSounds) {
    const Timeline& t = AssetLibrary::timeline("Enemy");
    EXPECT_EQ(t.frameCount, 143);
    struct Label {
        const char* name;
        int frame;
    };
    for (Label l : {Label{"idle", 1}, {"startCrawl", 52}, {"crawl", 70}, {"dead", 89}, {"startIdle", 132}}) {
        EXPECT_EQ(t.frameOf(l.name), l.frame) << l.name;
    }
    auto heard = [&] { return std::exchange(sounds, {}); };
    // Idle: one round of 50 frames, its grumble only on a draw above 0.7.
    auto clip = actor("Enemy");
    Clip& monster = *clip;
    chance = 0.7;
    auto shown = run(monster, 50);
    EXPECT_EQ(shown.back(), 1);  // frame 51 sent it back
    EXPECT_TRUE(heard().empty());
    chance = 0.9;
    run(monster, 50);
    EXPECT_EQ(heard(), std::vector<std::string>{"monsterIdle"});
    // Starting to crawl: the attack cry, then five steps a round of the crawl loop.
    monster.gotoAndPlay("startCrawl");
    shown = run(monster, 36);
    EXPECT_EQ(shown.back(), 70);
    EXPECT_EQ(heard(), (std::vector<std::string>{"monsterAttack", "step", "step", "step", "step", "step"}));
    // Dying: its sound, then it holds at 131.
    monster.gotoAndPlay("dead");
    run(monster, 60);
    EXPECT_EQ(monster.currentFrame(), 131);
    EXPECT_FALSE(monster.isPlaying());
    EXPECT_EQ(heard(), std::vector<std::string>{"monsterDie"});
    // Settling back runs into the idle loop.
    monster.gotoAndPlay("startIdle");
    shown = run(monster, 11);
    EXPECT_EQ(shown.back(), 1);
    EXPECT_TRUE(monster.isPlaying());
}

}  // namespace
}  // namespace halvo
