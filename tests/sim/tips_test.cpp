// The hints of the first stages stay up for the whole stage, so they must lie clear of every
// piece of the stages that show them, inside the canvas, in the desktop window and in any
// other one (where the controller sits higher), and out of the robot's way.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/halvos_main.h"
#include "sim/enemy.h"
#include "sim/engine.h"
#include "sim/player.h"
#include "sim/player_control.h"
#include "test_support.h"
#include "shell/builtin_stages.h"

namespace halvo {
namespace {

// Frames enough for the robot to land from where it starts, and for a few jumps.
constexpr int DROPFRAMES = 30;
constexpr int JUMPFRAMES = 60;

struct Tips : ::testing::Test {
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    void start(int w, int h, const std::string& key) {
        SoundControl::attach(p.audio.get(), &p.random);
        p.root.windowWidth = w, p.root.windowHeight = h;
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(w, h);
        wrapper->main->runStage(key, false);
        p.runFrame();
    }
    void stop() {
        wrapper->main->destroyEngine();
        p.releaseDeferred();
        wrapper.reset();
    }
    HalvosEngine& engine() { return *wrapper->main->engine; }

    // Every piece the player needs to see but the robot, by what it is, in `space`'s units.
    std::vector<std::pair<std::string, Rect>> pieces(const Node& space) {
        std::vector<std::pair<std::string, Rect>> out;
        auto put = [&](const std::string& what, const Node& n) {
            if (n.visible) out.emplace_back(what, n.bounds(&space));
        };
        HalvosEngine& e = engine();
        for (auto* list : {&e.blocks, &e.tubeBlocks, &e.doors, &e.lavas})
            for (auto& b : *list) put("block", *b);
        for (auto& w : e.wires) put("wire", *w);
        for (auto& b : e.batts) put("battery", *b);
        for (auto& s : e.switches) put("switch", *s);
        for (auto& k : e.keys) put("key", *k);
        for (auto& t : e.tazers) put("tazer", *t);
        for (auto& b : e.bouncies) put("bouncy block", *b);
        for (auto& m : e.enemies) put("monster", *m);
        if (e.gate) put("gate", *e.gate);
        return out;
    }
};

// The stages that show hints.
bool haveStages() {
    for (int n : {1, 3, 6}) {
        if (!std::filesystem::exists(test::builtinStageFile(n))) return false;
    }
    return true;
}

std::string show(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " +
           std::to_string(int(r.width)) + " x " + std::to_string(int(r.height));
}

TEST_F(Tips, ShownHintsLieInsideTheCanvasAndClearOfEveryPieceAtTheStart) {
    if (!haveStages()) GTEST_SKIP() << "stages 1, 3 and 6 are not all made yet";
    const Rect canvas{0, 0, 1024, 912};
    for (const char* key : {"1", "3", "6"}) {
        for (auto [w, h] : {std::pair{1024, 912}, std::pair{1366, 768}}) {
            start(w, h, key);
            SCOPED_TRACE(std::string("stage ") + key + " in " + std::to_string(w) + " x " + std::to_string(h));
            const PlayerControl& control = *engine().control;
            auto all = pieces(control);
            // The robot drops in from above its ground: all of its way down counts.
            Rect drop;
            for (int i = 0; i < DROPFRAMES; ++i) {
                drop = drop.united(engine().player->bounds(&control));
                p.runFrame();
            }
            EXPECT_TRUE(engine().player->grounded);
            all.emplace_back("robot's drop", drop);
            int shown = 0;
            for (const Clip* tip : control.tips) {
                if (!tip->visible) continue;
                ++shown;
                Rect t = tip->bounds(&control);
                EXPECT_FALSE(t.empty()) << tip->name;
                Rect in = t.intersected(canvas);
                EXPECT_TRUE(in.width == t.width && in.height == t.height)
                    << tip->name << " " << show(t) << " leaves the canvas";
                for (auto& [what, r] : all) {
                    EXPECT_TRUE(t.intersected(r).empty())
                        << tip->name << " " << show(t) << " covers the " << what << " at " << show(r);
                }
            }
            EXPECT_GT(shown, 0);
            stop();
        }
    }
}

// The hints stay up while the robot plays under them: its jumps from the start, the first
// moves a player tries, pass below them.
TEST_F(Tips, TheRobotsJumpsFromTheStartPassUnderTheHints) {
    if (!haveStages()) GTEST_SKIP() << "stages 1, 3 and 6 are not all made yet";
    for (const char* key : {"3", "6"}) {
        for (std::vector<int> keys : {std::vector{keycode::UP}, std::vector{keycode::UP, keycode::LEFT},
                                      std::vector{keycode::UP, keycode::RIGHT}}) {
            start(1024, 912, key);
            SCOPED_TRACE(std::string("stage ") + key + ", keys held: " + std::to_string(keys.size()));
            const PlayerControl& control = *engine().control;
            for (int i = 0; i < DROPFRAMES; ++i) p.runFrame();
            for (int code : keys) {
                KeyEvent e{code};
                p.root.dispatchKeyDown(e);
            }
            for (int i = 0; i < JUMPFRAMES; ++i) {
                p.runFrame();
                Rect robot = engine().player->bounds(&control);
                for (const Clip* tip : control.tips) {
                    if (!tip->visible) continue;
                    EXPECT_TRUE(tip->bounds(&control).intersected(robot).empty())
                        << tip->name << " over the robot at " << show(robot) << ", frame " << i;
                }
            }
            stop();
        }
    }
}

}  // namespace
}  // namespace halvo
