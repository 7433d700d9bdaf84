#include "platform/draw_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/form.h"

namespace halvo {
namespace {

struct Visit {
    std::string name;
    DrawState state;
};

std::vector<Visit> walkAll(const Node& root) {
    std::vector<Visit> out;
    walkDrawTree(root, [&](const Node& n, const DrawState& s) { out.push_back({n.name, s}); });
    return out;
}

TEST(DrawWalk, VisitsInDrawingOrderAndSkipsWhatCannotShow) {
    Node root, a, a1, a2, hidden, underHidden, clear, underClear;
    root.name = "root", a.name = "a", a1.name = "a1", a2.name = "a2";
    hidden.name = "hidden", underHidden.name = "underHidden";
    clear.name = "clear", underClear.name = "underClear";
    root.addChild(&a);
    a.addChild(&a1);
    a.addChild(&a2);
    root.addChild(&hidden);
    hidden.addChild(&underHidden);
    root.addChild(&clear);
    clear.addChild(&underClear);
    hidden.visible = false;
    clear.alpha = 0;
    // Nothing under a transparent node can show, whatever its own alpha.
    underClear.alpha = 1;

    std::vector<std::string> names;
    for (auto& v : walkAll(root)) names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "a2"}));
}

TEST(DrawWalk, ComposesTransformAlphaAndColourDownTheTree) {
    Node root, mid, leaf;
    leaf.name = "leaf";
    root.x = 100, root.y = 50, root.scaleX = root.scaleY = 0.5;
    mid.x = 10, mid.rotation = 90, mid.scaleX = 2, mid.scaleY = -1, mid.alpha = 0.5;
    leaf.x = 3, leaf.y = 4, leaf.rotation = -30, leaf.alpha = 0.4;
    mid.color.redMultiplier = 0.5, mid.color.greenOffset = 40, mid.color.alphaMultiplier = 0.8;
    leaf.color.redOffset = 100, leaf.color.greenMultiplier = 0.25, leaf.color.blueOffset = -20;
    root.addChild(&mid);
    mid.addChild(&leaf);

    auto visits = walkAll(root);
    ASSERT_EQ(visits.size(), 3u);
    const DrawState& s = visits[2].state;
    // The node's own idea of where it stands on screen.
    for (Point p : {Point{0, 0}, Point{7, -2}, Point{-1.5, 9}}) {
        Point want = leaf.localToGlobal(p), got = s.transform.apply(p);
        EXPECT_NEAR(got.x, want.x, 1e-9);
        EXPECT_NEAR(got.y, want.y, 1e-9);
    }
    EXPECT_DOUBLE_EQ(s.alpha, 0.2);
    // The composed tint is the leaf's tint and then the mid's, applied in turn.
    for (uint32_t c : {0x102030FFu, 0x80808080u, 0x00FF7F40u}) {
        uint32_t stepwise = applyColor(mid.color, 1, applyColor(leaf.color, 1, c));
        EXPECT_EQ(applyColor(s.color, 1, c), stepwise) << std::hex << c;
    }
}

TEST(DrawWalk, ClipsMeetDownTheTreeInWindowPixels) {
    Node root, canvas, inner, free, outside;
    canvas.name = "canvas", inner.name = "inner", free.name = "free", outside.name = "outside";
    root.addChild(&canvas);
    canvas.addChild(&inner);
    canvas.addChild(&outside);
    root.addChild(&free);
    // A canvas at half size, placed 100 pixels in: its 1024 x 912 units cover 512 x 456 pixels.
    canvas.x = 100, canvas.scaleX = canvas.scaleY = 0.5;
    canvas.clip = {0, 0, 1024, 912};
    inner.x = 900;
    inner.clip = {0, 0, 400, 100};   // runs past the canvas's right edge
    outside.clip = {2000, 0, 10, 10};  // wholly past it: nothing there can show
    auto visits = walkAll(root);
    ASSERT_EQ(visits.size(), 4u);  // root, canvas, inner, free
    EXPECT_FALSE(visits[0].state.clipped);
    EXPECT_EQ(visits[1].name, "canvas");
    EXPECT_TRUE(visits[1].state.clipped);
    EXPECT_DOUBLE_EQ(visits[1].state.clip.x, 100);
    EXPECT_DOUBLE_EQ(visits[1].state.clip.width, 512);
    EXPECT_DOUBLE_EQ(visits[1].state.clip.height, 456);
    EXPECT_EQ(visits[2].name, "inner");
    EXPECT_DOUBLE_EQ(visits[2].state.clip.x, 550);
    EXPECT_DOUBLE_EQ(visits[2].state.clip.right(), 612);
    EXPECT_DOUBLE_EQ(visits[2].state.clip.height, 50);
    // A sibling of the canvas is not clipped by it.
    EXPECT_EQ(visits[3].name, "free");
    EXPECT_FALSE(visits[3].state.clipped);
}

TEST(DrawWalk, AppliesColourTransformsWithClampingAndAlpha) {
    ColorTransform identity;
    ColorTransform wireLit;  // how the engine tints a powered wire
    wireLit.redMultiplier = wireLit.greenMultiplier = wireLit.blueMultiplier = 0;
    wireLit.redOffset = 255, wireLit.greenOffset = 169, wireLit.blueOffset = 0;
    ColorTransform over;
    over.redOffset = 300, over.greenOffset = -300, over.blueMultiplier = 3;
    ColorTransform fadeIn;
    fadeIn.alphaMultiplier = 0, fadeIn.alphaOffset = 255;
    struct Case {
        ColorTransform ct;
        double alpha;
        uint32_t in, out;
    } cases[] = {
        {identity, 1, 0x12345678, 0x12345678},
        {wireLit, 1, 0x404040FF, 0xFFA900FF},
        {over, 1, 0x10FF60FF, 0xFF00FFFF},
        {identity, 0.5, 0xFFFFFFFF, 0xFFFFFF80},
        {identity, 2, 0xFFFFFF40, 0xFFFFFF40},  // alpha above 1 brightens nothing
        {fadeIn, 0.25, 0xAABBCC00, 0xAABBCC40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(applyColor(c.ct, c.alpha, c.in), c.out) << std::hex << c.in;
    }
    EXPECT_EQ(darkenColor(0x80C0FF7F, 0.5), 0x4060807Fu);  // alpha kept
}

TEST(DrawWalk, TellsWhichTintsAVertexColourCanShow) {
    ColorTransform ct;
    EXPECT_TRUE(colorIsModulation(ct));
    ct.redMultiplier = 0.3, ct.alphaMultiplier = 0;
    EXPECT_TRUE(colorIsModulation(ct));
    ColorTransform offset;
    offset.blueOffset = 1;
    EXPECT_FALSE(colorIsModulation(offset));
    ColorTransform bright;
    bright.greenMultiplier = 1.5;
    EXPECT_FALSE(colorIsModulation(bright));
}

TEST(DrawWalk, QuadAndLineCorners) {
    Affine quarterTurn{0, 1, -1, 0, 10, 20};  // 90 degrees clockwise, then moved
    Quad q = quadCorners(quarterTurn, {0, 0, 4, 2});
    EXPECT_EQ(q[0], (Point{10, 20}));
    EXPECT_EQ(q[1], (Point{10, 24}));
    EXPECT_EQ(q[2], (Point{8, 24}));
    EXPECT_EQ(q[3], (Point{8, 20}));

    Quad line = lineQuad({0, 0}, {10, 0}, 2);
    EXPECT_EQ(line[0], (Point{0, 1}));
    EXPECT_EQ(line[1], (Point{10, 1}));
    EXPECT_EQ(line[2], (Point{10, -1}));
    EXPECT_EQ(line[3], (Point{0, -1}));
    // A line of no length still shows as a dot of its width.
    Quad dot = lineQuad({5, 5}, {5, 5}, 2);
    Rect box = Affine{}.applyBounds({dot[3].x, dot[3].y, dot[1].x - dot[3].x, dot[1].y - dot[3].y});
    EXPECT_DOUBLE_EQ(box.width, 2);
    EXPECT_DOUBLE_EQ(box.height, 2);

    EXPECT_DOUBLE_EQ(verticalScale(Affine{2, 0, 0, 3, 0, 0}), 3);
    EXPECT_DOUBLE_EQ(verticalScale(quarterTurn), 1);
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

// An unchanged screen is drawn once; each change, of any kind the renderer shows, draws one
// frame more; a change that draws nothing new (a hidden node moving) draws none.
TEST(RedrawGate, DrawsOnlyWhenWhatShowsChanges) {
    Timeline timeline;
    timeline.frameCount = 3;
    Node root, hidden;
    Clip clip(timeline);
    Label label;
    Raster raster;
    raster.width = raster.height = 1;
    raster.pixels = {0xFFFFFFFF};
    Shape shape;
    root.addChild(&clip);
    root.addChild(&label);
    root.addChild(&raster);
    root.addChild(&shape);
    root.addChild(&hidden);
    hidden.visible = false;
    RedrawGate gate;
    auto frames = [&](int ticks) {
        int drawn = 0;
        for (int i = 0; i < ticks; ++i) drawn += gate.due(root);
        return drawn;
    };
    EXPECT_EQ(frames(30), 1);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    Change changes[] = {
        {"position", [&] { clip.x += 1; }},
        {"frame", [&] { clip.gotoAndStop(2); }},
        {"opacity", [&] { label.alpha = 0.5; }},
        {"text", [&] { label.text = "7"; }},
        {"colour", [&] { root.color.redMultiplier = 0.5; }},
        // New pixels come in a new buffer, as the renderer, too, tells them apart.
        {"pixels", [&] { raster.pixels = std::vector<uint32_t>{0xFF0000FF}; }},
        {"shape", [&] { shape.addRect(0, 0, 2, 2, 0xFF00FFFF); }},
        {"clip", [&] { root.clip = {0, 0, 10, 10}; }},
        {"visibility", [&] { shape.visible = false; }},
        {"order", [&] { root.addChild(&clip); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(frames(30), 1) << c.what;
    }
    hidden.x = 50;
    EXPECT_EQ(frames(30), 0);
    // The window asks for a fresh frame (shown again): one is drawn though nothing changed.
    gate.force();
    EXPECT_EQ(frames(30), 1);

    // A form's fields change out of the tree's sight (a caret, a hover): while one shows, every
    // frame is drawn; hidden, it changes nothing.
    Form form;
    root.addChild(&form);
    EXPECT_EQ(frames(30), 30);
    form.visible = false;
    EXPECT_EQ(frames(30), 1);
}

}  // namespace
}  // namespace halvo
