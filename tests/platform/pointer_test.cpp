/*
 * Tests how a point in the window finds the node under it and what the pointer's notices then do.
 * A small tree of overlapping squares serves most tests: hit testing walks it through each node's
 * placement and settings, and the root's dispatch calls turn a position into a target. From there
 * a press goes to handlers on the target and the nodes above it, then to those listening to the
 * whole root. The same positions also decide which button looks lit or pressed, which is checked
 * through the colours that a draw walk reports.
 */
#include "platform/pointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/display_root.h"
#include "platform/draw_walk.h"

namespace halvo {
namespace {

// A null `currentTarget` also becomes "none", which is how the lists below show a handler that is
// tied to no node.
std::string nameOf(const Node* n) { return n ? n->name : "none"; }

// Two overlapping squares of art: `low` covers window pixels 0..100; `high`, inside a group
// placed at (50, 50) and scaled by 2, covers 50..150.
struct Scene {
    DisplayRoot root;
    Shape low;
    Node group;
    Shape high;
    Scene() {
        low.name = "low", group.name = "group", high.name = "high";
        low.addRect(0, 0, 100, 100, 0xFFFFFFFF);
        high.addRect(0, 0, 50, 50, 0xFFFFFFFF);
        group.x = group.y = 50;
        group.scaleX = group.scaleY = 2;
        root.addChild(&low);
        // Added after `low`, so it lies on top of it: where the two overlap, `high` is the one
        // hit.
        root.addChild(&group);
        group.addChild(&high);
    }
};

TEST(HitTest, TheTopmostNodeThatTakesPressesWins) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        Point at;
        const char* hit;
    } cases[] = {
        {"overlap", {}, {75, 75}, "high"},
        {"low alone", {}, {25, 25}, "low"},
        {"high alone, through the group's scale", {}, {140, 140}, "high"},
        {"nothing there", {}, {160, 160}, "none"},
        {"a hidden group hides its children", [](Scene& s) { s.group.visible = false; }, {75, 75}, "low"},
        {"a mouse-disabled node lets presses through", [](Scene& s) { s.high.mouseEnabled = false; }, {75, 75}, "low"},
        {"a group without art is never hit itself", [](Scene& s) { s.high.mouseEnabled = false; }, {140, 140}, "none"},
        {"a group that keeps its children's presses", [](Scene& s) { s.group.mouseChildren = false; }, {75, 75}, "group"},
        {"... and that is itself disabled", [](Scene& s) { s.group.mouseChildren = false; s.group.mouseEnabled = false; },
         {75, 75}, "low"},
        {"a disabled group's children still take presses", [](Scene& s) { s.group.mouseEnabled = false; }, {75, 75}, "high"},
        {"a quarter turn moves the art", [](Scene& s) { s.group.rotation = 90; }, {0, 140}, "high"},
        {"... off the point it covered", [](Scene& s) { s.group.rotation = 90; }, {90, 90}, "low"},
        {"a node squashed flat covers nothing", [](Scene& s) { s.group.scaleY = 0; }, {75, 50}, "low"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh scene, so a change made by one does not reach the next.
        Scene s;
        if (c.change) c.change(s);
        // With the quarter turn, a point (x, y) in the group lands at (50 - 2y, 50 + 2x), so
        // `high` covers -50..50 across and 50..150 down: (0, 140) is on it and (90, 90) is not.
        // Squashed flat, it would lie along y = 50, yet (75, 50) still goes to `low`.
        EXPECT_EQ(nameOf(hitTest(s.root, c.at)), c.hit) << c.what;
    }
}

TEST(HitTest, AClipIsHitWhereItsArtIs) {
    DisplayRoot root;
    Timeline t;
    // Left, top, width and height: placed at (200, 200) this covers 180..220 by 190..210, so 215
    // is inside and 225 outside.
    t.bounds = {-20, -10, 40, 20};
    Clip clip(t);
    clip.name = "clip";
    clip.x = clip.y = 200;
    root.addChild(&clip);
    EXPECT_EQ(nameOf(hitTest(root, {215, 205})), "clip");
    EXPECT_EQ(nameOf(hitTest(root, {225, 205})), "none");
    // Text has no art bounds of its own: it only counts inside something that keeps its presses.
    Label label;
    label.text = "12";
    clip.addChild(&label);
    EXPECT_EQ(nameOf(hitTest(root, {200, 200})), "clip");
}

TEST(PointerInput, APressBubblesFromTheTargetUpAndAClickNeedsTheSameTargetTwice) {
    Scene s;
    // Declared before the connections, so it outlives them; the handlers hold a reference to it.
    std::vector<std::string> seen;
    auto note = [&](const char* what) {
        return [&seen, what](PointerEvent& e) {
            seen.push_back(std::string(what) + ":" + nameOf(e.target) + "@" + nameOf(e.currentTarget));
        };
    };
    Connection a = s.root.pointer.onPress(s.high, note("press"));
    Connection b = s.root.pointer.onPress(s.group, note("press"));
    Connection c = s.root.pointer.onClick(s.group, note("click"));
    Connection d = s.root.pointer.pressed.connect(note("anywhere"));
    Connection e = s.root.pointer.released.connect(note("released"));

    s.root.dispatchPointerDown(75, 75);
    // The release is at another point but still on `high`. A click asks for the same target, not
    // the same position.
    s.root.dispatchPointerUp(80, 80);
    // Handlers on nodes run first, from the target up, then those for the whole root. The release
    // is told before the click it completes.
    EXPECT_EQ(seen, (std::vector<std::string>{"press:high@high", "press:high@group", "anywhere:high@none",
                                              "released:high@none", "click:high@group"}));

    // Slid off onto another node before the release: no click.
    seen.clear();
    s.root.dispatchPointerDown(75, 75);
    s.root.dispatchPointerUp(25, 25);
    EXPECT_EQ(seen, (std::vector<std::string>{"press:high@high", "press:high@group", "anywhere:high@none",
                                              "released:low@none"}));

    // A handler that stops the press keeps it from the objects above; a dropped one hears nothing.
    seen.clear();
    // Assigning to `a` lets go of the handler it held. Stopping the press keeps it from `group`,
    // but the root's own `pressed` still hears it.
    a = s.root.pointer.onPress(s.high, [](PointerEvent& ev) { ev.stopPropagation(); });
    s.root.dispatchPointerDown(75, 75);
    EXPECT_EQ(seen, (std::vector<std::string>{"anywhere:high@none"}));
    a.disconnect();
    d.disconnect();
    seen.clear();
    s.root.dispatchPointerDown(75, 75);
    // `high` has no handler left but is still the target, and the press goes on up to `group`.
    EXPECT_EQ(seen, (std::vector<std::string>{"press:high@group"}));
}

TEST(PointerInput, ThePositionIsReadInAnyNodesUnits) {
    Scene s;
    Point local;
    Connection c = s.root.pointer.onPress(s.high, [&](PointerEvent& e) { local = e.localIn(s.high); });
    s.root.dispatchPointerDown(150, 110);
    // The group's placement is undone: (150 - 50) / 2 = 50 and (110 - 50) / 2 = 30. 50 is the very
    // edge of the art, which still counts as on it.
    EXPECT_EQ(local, (Point{50, 30}));
    s.root.dispatchPointerMove(70, 90);
    EXPECT_TRUE(s.root.pointer.down);
    // Worked out from the latest move, not the press: (70 - 50) / 2 = 10 and (90 - 50) / 2 = 20.
    EXPECT_EQ(s.root.pointer.positionIn(s.group), (Point{10, 20}));
    s.root.dispatchPointerUp(70, 90);
    EXPECT_FALSE(s.root.pointer.down);
}

TEST(PointerInput, TheWheelPassesEachTurnOnAsItCame) {
    DisplayRoot root;
    std::vector<double> turns;
    Connection c = root.pointer.wheel.connect([&](double d) { turns.push_back(d); });
    root.pointer.turnWheel(1);
    root.pointer.turnWheel(-2.5);
    // The turn after this must not be heard, so the list ends at two.
    c.disconnect();
    root.pointer.turnWheel(1);
    EXPECT_EQ(turns, (std::vector<double>{1, -2.5}));
    // Turning the wheel neither presses nor moves the pointer.
    EXPECT_FALSE(root.pointer.down);
    EXPECT_EQ(root.pointer.position, (Point{}));
}


// A button lights under the pointer and darkens while held; the drawing shows both, and a
// press that slides off lets go of the look.
TEST(PointerInput, AButtonIsLitWhereThePointerIsAndDarkWhileHeldOnIt) {
    Scene s;
    s.group.buttonMode = true;  // `high` is its art
    PointerInput& p = s.root.pointer;
    // Reads the colour a node would be drawn with, including what its parents pass down. A node
    // the walk does not reach gives the unchanged default.
    auto colourOf = [&](const Node& n) {
        ColorTransform seen;
        walkDrawTree(s.root, [&](const Node& node, const DrawState& d) {
            if (&node == &n) seen = d.color;
        });
        return seen;
    };
    s.root.dispatchPointerMove(140, 140);
    // The point is on `high`, but the button is the group above it, so the group is what gets lit.
    EXPECT_EQ(p.hovered, &s.group);
    EXPECT_GT(colourOf(s.high).redOffset, 0) << "the button's art is lit";
    EXPECT_TRUE(colourOf(s.low).isIdentity());
    s.root.dispatchPointerMove(25, 25);
    EXPECT_EQ(p.hovered, nullptr) << "low is no button";

    s.root.dispatchPointerMove(140, 140);
    s.root.dispatchPointerDown(140, 140);
    EXPECT_EQ(p.held, &s.group);
    // Held and hovered exclude each other, so a pressed button is dark and not lit as well.
    EXPECT_EQ(p.hovered, nullptr);
    EXPECT_LT(colourOf(s.high).redMultiplier, 1) << "held looks pressed";
    s.root.dispatchPointerMove(25, 25);
    EXPECT_EQ(p.held, nullptr) << "slid off: a release here would not click it";
    s.root.dispatchPointerMove(140, 140);
    // The press is remembered while the pointer is away, so coming back darkens the button again
    // without a new press.
    EXPECT_EQ(p.held, &s.group) << "back on it before the release";
    s.root.dispatchPointerUp(140, 140);
    EXPECT_EQ(p.held, nullptr);
    // With the press over and the pointer still on the button, the look goes from dark back to
    // lit.
    EXPECT_EQ(p.hovered, &s.group);

    // The tree changes under a pointer that stands still.
    s.group.visible = false;
    // No notice arrives when only the tree changes, so the look must be worked out again from the
    // last position.
    p.light(s.root);
    EXPECT_EQ(p.hovered, nullptr);
    s.group.visible = true;
    // The button is visible again and the position is still on it, so only this flag keeps it
    // unlit.
    p.hovers = false;  // the last notice was a finger's
    p.light(s.root);
    EXPECT_EQ(p.hovered, nullptr);
}

}  // namespace
}  // namespace halvo
