#include "sim/player_control.h"

#include <gtest/gtest.h>

#include "shell/halvos_main.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::stage;

// A stage built by the shell, so touches go through the shell's placement.
struct Controls : ::testing::Test {
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    void start(int w, int h, const char* key = "2") {
        SoundControl::attach(p.audio.get(), &p.random);
        p.root.windowWidth = w, p.root.windowHeight = h;
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(w, h);
        wrapper->main->runStage(key, false);
    }
    PlayerControl& control() { return *wrapper->main->engine->control; }
    // A finger at a canvas point, given in window pixels.
    void touch(int64_t id, double cx, double cy, bool down = true) {
        const Node& shell = *wrapper->main;
        TouchEvent t{id, shell.x + cx * shell.scaleX, shell.y + cy * shell.scaleY};
        if (down) p.root.touchBegin.emit(t);
        else p.root.touchMove.emit(t);
    }
    void lift(int64_t id) { p.root.touchEnd.emit(TouchEvent{id, 0, 0}); }
};

TEST_F(Controls, ButtonsMoveUpIntoViewOutsideTheDesktopWindowSize) {
    start(1024, 912);
    double desktopY = control().btn_carry->y;
    double tipY = control().tipLeft->y;
    wrapper->main->destroyEngine();
    p.releaseDeferred();
    start(800, 480);
    EXPECT_EQ(control().btn_carry->y, desktopY - PlayerControl::TOUCHSHIFT);
    EXPECT_EQ(control().tipLeft->y, tipY - PlayerControl::TOUCHSHIFT);
}

// At a keyboard the buttons would only cover the stage: they show once a finger has touched
// the screen, at once and for the rest of the run, and from the start where touch is known.
TEST_F(Controls, TheTouchButtonsShowOnlyOnceTouchIsInUse) {
    start(1366, 768);
    auto shown = [&] {
        const PlayerControl& c = control();
        int n = 0;
        for (const Clip* b : {c.btn_moveLeft.get(), c.btn_moveRight.get(), c.btn_jumpLeft.get(),
                              c.btn_jumpRight.get(), c.btn_carry.get()}) {
            n += b->visible ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(shown(), 0);
    touch(1, 100, 800);
    EXPECT_EQ(shown(), 5);
    EXPECT_TRUE(p.root.touchInUse);
    lift(1);
    wrapper->main->destroyEngine();
    p.releaseDeferred();
    wrapper->main->runStage("3", false);
    EXPECT_EQ(shown(), 5) << "the next stage keeps them";
    // The hints are the stage's, whatever the buttons do.
    EXPECT_TRUE(control().tipLeft->visible);
}

TEST_F(Controls, AFingerSlidingFromLeftToRightPassesThroughStanding) {
    start(800, 480);
    const Clip& left = *control().btn_moveLeft;
    const Clip& right = *control().btn_moveRight;
    touch(7, left.x, left.y);
    p.runFrame();
    EXPECT_EQ(control().walk, -1);
    touch(7, right.x, right.y, false);
    p.runFrame();
    EXPECT_EQ(control().walk, 0);
    p.runFrame();
    EXPECT_EQ(control().walk, 1);
    lift(7);
    lift(99);  // a finger that was never tracked is ignored
    p.runFrame();
    EXPECT_EQ(control().walk, 0);
    EXPECT_TRUE(control().touchPoints.empty());
}

TEST_F(Controls, TheJumpButtonWalksWhileHeldAndJumpsOnceAtThePress) {
    start(800, 480);
    const Clip& jr = *control().btn_jumpRight;
    touch(1, jr.x, jr.y);
    p.runFrame();
    EXPECT_EQ(control().walk, 1);
    int jumps = 0;
    for (int i = 0; i < 20; ++i) {
        if (control().jump) ++jumps;
        p.runFrame();
        EXPECT_EQ(control().walk, 1);
    }
    EXPECT_LE(jumps, 1);
    // Just past the edge of the button does not count.
    lift(1);
    Rect b = jr.timeline().bounds;
    touch(2, jr.x + b.width * jr.scaleX / 2 + 0.01, jr.y);
    p.runFrame();
    EXPECT_EQ(control().walk, 0);
}

TEST_F(Controls, HintsByStageKeyFadeIn) {
    struct Case {
        const char* key;
        int shown;
    } cases[] = {{"1", 2}, {"2", 0}, {"3", 4}, {"6", 5}, {"published_1", 0}};
    for (const auto& c : cases) {
        start(1024, 912, c.key);
        int shown = 0;
        for (Clip* t : control().tips) shown += t->visible ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.key;
        for (int i = 0; i < 50; ++i) p.runFrame();
        for (Clip* t : control().tips) {
            if (t->visible) EXPECT_NEAR(t->alpha, 0.5, 1e-9) << c.key;
            else EXPECT_EQ(t->alpha, 0) << c.key;
        }
        wrapper->main->destroyEngine();
        p.releaseDeferred();
        wrapper.reset();
    }
}

TEST_F(Controls, DestroyEndsAllInputAndIsSafeTwice) {
    start(800, 480);
    KeyEvent right{keycode::RIGHT};
    p.root.dispatchKeyDown(right);
    touch(3, control().btn_moveLeft->x, control().btn_moveLeft->y);
    p.runFrame();
    control().destroy();
    control().destroy();
    p.runFrame();
    EXPECT_EQ(control().walk, 0);
    EXPECT_FALSE(control().jump);
    EXPECT_TRUE(control().touchPoints.empty());
}

}  // namespace
}  // namespace halvo
