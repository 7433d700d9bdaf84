#include "platform/touch_pointer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/display_root.h"
#include "platform/events.h"

namespace halvo {
namespace {

// A root with a square of art at window pixels 0..100, and a log of what the pointer did.
struct Fingers {
    DisplayRoot root;
    Shape square;
    std::vector<std::string> log;
    Connection pressed, moved, released, wheel;

    Fingers() {
        square.addRect(0, 0, 100, 100, 0xFFFFFFFF);
        root.addChild(&square);
        auto note = [this](const char* what) {
            return [this, what](PointerEvent& e) {
                log.push_back(std::string(what) + " " + std::to_string(int(e.global.x)) + "," +
                              std::to_string(int(e.global.y)));
            };
        };
        pressed = root.pointer.pressed.connect(note("press"));
        moved = root.pointer.moved.connect(note("move"));
        released = root.pointer.released.connect(note("release"));
        wheel = root.pointer.wheel.connect([this](double d) { log.push_back("wheel " + std::to_string(int(d))); });
    }
    void down(int64_t id, double x, double y) { root.touchBegin.emit(TouchEvent{id, x, y}); }
    void move(int64_t id, double x, double y) { root.touchMove.emit(TouchEvent{id, x, y}); }
    void up(int64_t id, double x, double y) { root.touchEnd.emit(TouchEvent{id, x, y}); }
};

using Log = std::vector<std::string>;

TEST(TouchPointer, OneFingerPressesDragsAndReleasesAsTheMouse) {
    Fingers f;
    TouchPointer touch(f.root);
    std::vector<std::string> hits;
    Connection onPress = f.root.pointer.onPress(f.square, [&](PointerEvent& e) {
        hits.push_back("press at " + std::to_string(int(e.localIn(f.square).x)));
    });
    Connection onClick = f.root.pointer.onClick(f.square, [&](PointerEvent&) { hits.push_back("click"); });

    f.down(7, 40, 50);
    EXPECT_TRUE(f.root.pointer.down);
    f.move(7, 60, 70);
    EXPECT_EQ(f.root.pointer.position, (Point{60, 70}));
    f.up(7, 300, 200);  // released off the square: heard anywhere, but no click
    EXPECT_FALSE(f.root.pointer.down);
    EXPECT_EQ(f.log, (Log{"press 40,50", "move 60,70", "release 300,200"}));
    EXPECT_EQ(hits, (Log{"press at 40"}));

    // Down and up on the square is a click, as with the mouse; the finger's id does not matter.
    hits.clear();
    f.down(8, 10, 10);
    f.up(8, 20, 20);
    EXPECT_EQ(hits, (Log{"press at 10", "click"}));
}

TEST(TouchPointer, APinchTurnsTheWheelOnceAStep) {
    constexpr double STEP = TouchPointer::PINCHSTEP;
    struct Case {
        const char* what;
        double from;                // the fingers' distance when the second comes down
        std::vector<double> moves;  // the second finger's distances from the first, in turn
        Log wheel;
    } cases[] = {
        {"apart by three steps, a little at a time", 100,
         {100 + STEP / 2, 100 + STEP, 100 + 2 * STEP - 1, 100 + 3 * STEP + 5},
         {"wheel -1", "wheel -1", "wheel -1"}},
        {"apart by two steps at once", 100, {100 + 2 * STEP}, {"wheel -1", "wheel -1"}},
        {"together by two steps", 200, {200 - STEP, 200 - 2 * STEP - 3}, {"wheel 1", "wheel 1"}},
        {"short of a step", 100, {100 + STEP - 1, 100 - STEP + 1}, {}},
        {"out and back counts from the last step", 100, {100 + STEP + 10, 100 + 10, 100 - 10},
         {"wheel -1", "wheel 1"}},
    };
    for (const auto& c : cases) {
        Fingers f;
        TouchPointer touch(f.root);
        f.down(1, 300, 300);
        f.down(2, 300 + c.from, 300);
        f.log.clear();  // the first finger's press and release
        for (double d : c.moves) f.move(2, 300 + d, 300);
        EXPECT_EQ(f.log, c.wheel) << c.what;
    }
}

TEST(TouchPointer, ASecondFingerEndsTheFirstsPressAndThePointerStaysOffUntilAllAreUp) {
    Fingers f;
    TouchPointer touch(f.root);
    f.down(1, 40, 40);
    f.move(1, 50, 60);
    f.down(2, 400, 60);
    EXPECT_EQ(f.log, (Log{"press 40,40", "move 50,60", "release 50,60"}));
    EXPECT_FALSE(f.root.pointer.down);

    // Both fingers now only pinch; a third is ignored altogether, even its moves.
    f.log.clear();
    f.down(3, 500, 500);
    f.move(3, 900, 500);
    f.up(3, 900, 500);
    f.move(1, 50 + TouchPointer::PINCHSTEP, 60);  // closing by one step
    f.up(2, 400, 60);
    f.move(1, 70, 70);  // the one left is not the pointer again
    EXPECT_EQ(f.log, (Log{"wheel 1"}));
    f.up(1, 70, 70);
    EXPECT_EQ(f.log, (Log{"wheel 1"}));

    // With all fingers up, the next one is the pointer again.
    f.down(4, 10, 20);
    EXPECT_EQ(f.log.back(), "press 10,20");
}

TEST(TouchPointer, OnlyWhileItLivesAndTakingOverAPressTheBackendBegan) {
    Fingers f;
    {
        // The backend made finger 5 the pointer before there was a TouchPointer.
        f.root.pointerFinger = 5;
        f.root.dispatchPointerDown(30, 30);
        TouchPointer touch(f.root);
        EXPECT_EQ(f.root.touchPointers, 1);
        f.down(6, 80, 80);  // not a second press while the first is held
        f.move(5, 35, 35);
        f.up(5, 36, 36);
        EXPECT_EQ(f.log, (Log{"press 30,30", "move 35,35", "release 36,36"}));
        f.up(6, 80, 80);

        // A press still held when it goes is left to the backend to end.
        f.down(9, 12, 12);
    }
    EXPECT_EQ(f.root.touchPointers, 0);
    EXPECT_EQ(f.root.pointerFinger, 9);
    f.root.pointerFinger.reset();

    f.log.clear();
    f.down(1, 10, 10);
    f.move(1, 20, 20);
    f.down(2, 200, 20);
    f.move(2, 400, 20);
    f.up(1, 20, 20);
    EXPECT_EQ(f.log, Log{});
}

}  // namespace
}  // namespace halvo
