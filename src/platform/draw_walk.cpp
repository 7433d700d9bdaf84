/*
 * Walks a display tree, a parent before its children, and hands a visitor each node that can show,
 * with the transform, alpha, colour and clip gathered on the way down. The same walk feeds a
 * fingerprint: each visited node's hash is folded into one number, which RedrawGate compares with
 * that of the last drawn tree to skip needless frames. The remaining functions work out final
 * colours and the corner points of rectangles and lines.
 */
#include "platform/draw_walk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "platform/clip.h"
#include "platform/display_root.h"
#include "platform/form.h"

namespace halvo {

namespace {

// The buttons the pointer lights: the one it is over shows brighter, the one held down
// darker.
struct Lit {
    const Node* hovered = nullptr;
    const Node* held = nullptr;
};
constexpr ColorTransform HOVERED{1, 1, 1, 1, 28, 28, 34, 0};
constexpr ColorTransform HELD{0.8, 0.8, 0.84, 1, 0, 0, 0, 0};

void walk(const Node& node, const DrawState& parent, const Lit& lit,
          const std::function<void(const Node&, const DrawState&)>& visit) {
    if (!node.visible) return;
    DrawState s{parent.transform * node.localTransform(), parent.alpha * node.alpha,
                composeColor(parent.color, node.color), parent.clipped, parent.clip};
    // Held wins over hovered. The tint goes in as the inner transform, so the node's own colour
    // acts on it: under a red multiplier of 0.5 the hover's 28 adds 14. Children inherit the
    // result, so a button's contents light with it.
    if (&node == lit.held) s.color = composeColor(s.color, HELD);
    else if (&node == lit.hovered) s.color = composeColor(s.color, HOVERED);
    // Alphas multiply down the tree, so nothing below could show either; written this way round,
    // the test drops NaN too.
    if (!(s.alpha > 0)) return;
    if (!node.clip.empty()) {
        Rect own = s.transform.applyBounds(node.clip);
        s.clip = s.clipped ? s.clip.intersected(own) : own;
        s.clipped = true;
        if (s.clip.empty()) return;  // nothing of it can show
    }
    visit(node, s);
    for (const Node* c : node.children()) walk(*c, s, lit, visit);
}

uint32_t channel(double v) {
    // Negative values and NaN both end here, before lround() sees them.
    if (!(v > 0)) return 0;
    return static_cast<uint32_t>(std::lround(std::min(v, 255.0)));
}

}  // namespace

namespace {

// FNV-1a over 64-bit words.
struct Fingerprint {
    uint64_t h = 0xCBF29CE484222325ull;
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 0x100000001B3ull;
    }
    void add(double v) { add(std::bit_cast<uint64_t>(v)); }
    void add(const void* p) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void add(std::string_view s) {
        // The length goes first, so adjoining strings cannot run together into the same bytes.
        add(static_cast<uint64_t>(s.size()));
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
};

}  // namespace

uint64_t drawHash(const Node& node, const DrawState& s) {
    Fingerprint f;
    const Affine& m = s.transform;
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty, s.alpha}) f.add(v);
    const ColorTransform& c = s.color;
    for (double v : {c.redMultiplier, c.greenMultiplier, c.blueMultiplier, c.alphaMultiplier, c.redOffset,
                     c.greenOffset, c.blueOffset, c.alphaOffset}) {
        f.add(v);
    }
    f.add(static_cast<uint64_t>(s.clipped));
    if (s.clipped) {
        for (double v : {s.clip.x, s.clip.y, s.clip.width, s.clip.height}) f.add(v);
    }
    if (auto* clip = dynamic_cast<const Clip*>(&node)) {
        // The timeline is told apart by its address, so hashes compare only within one run.
        f.add(&clip->timeline());
        f.add(static_cast<uint64_t>(clip->currentFrame()));
    } else if (auto* r = dynamic_cast<const Raster*>(&node)) {
        f.add(r), f.add(r->pixels.data());
        f.add(static_cast<uint64_t>(r->width)), f.add(static_cast<uint64_t>(r->height));
        f.add(static_cast<uint64_t>(r->smoothing));
    } else if (auto* l = dynamic_cast<const Label*>(&node)) {
        f.add(std::string_view(l->text));
        f.add(l->size);
        f.add(static_cast<uint64_t>(l->rgba) << 2 | l->centred << 1 | l->bold);
    } else if (auto* sh = dynamic_cast<const Shape*>(&node)) {
        for (const Shape::Item& i : sh->items) {
            for (double v : {i.x0, i.y0, i.x1, i.y1, i.width}) f.add(v);
            f.add(static_cast<uint64_t>(i.rgba) << 1 | i.line);
        }
    }
    return f.h;
}

namespace {
// The fingerprint of what the tree draws, and whether a form is among it.
uint64_t fingerprintOf(const Node& root, bool* showsForm) {
    Fingerprint f;
    walkDrawTree(root, [&](const Node& node, const DrawState& s) {
        f.add(drawHash(node, s));
        if (showsForm && !*showsForm) *showsForm = dynamic_cast<const Form*>(&node) != nullptr;
    });
    return f.h;
}
}  // namespace

uint64_t drawFingerprint(const Node& root) { return fingerprintOf(root, nullptr); }

bool RedrawGate::due(const Node& root) {
    bool showsForm = false;
    uint64_t now = fingerprintOf(root, &showsForm);
    // A form's fields change on their own (the caret blinks, the pointer's hover lights a
    // button), out of the tree's sight: while one shows, every frame is drawn.
    if (!forced_ && !showsForm && drawn_ == now) return false;
    // Returning true books this tree as drawn, so the caller has to draw it; an equal tree without
    // a form is then skipped.
    forced_ = false;
    drawn_ = now;
    return true;
}

void walkDrawTree(const Node& root,
                  const std::function<void(const Node&, const DrawState&)>& visit) {
    Lit lit;
    if (auto* r = dynamic_cast<const DisplayRoot*>(&root)) lit = {r->pointer.hovered, r->pointer.held};
    walk(root, DrawState{}, lit, visit);
}

ColorTransform composeColor(const ColorTransform& p, const ColorTransform& c) {
    ColorTransform r;
    r.redMultiplier = p.redMultiplier * c.redMultiplier;
    r.greenMultiplier = p.greenMultiplier * c.greenMultiplier;
    r.blueMultiplier = p.blueMultiplier * c.blueMultiplier;
    r.alphaMultiplier = p.alphaMultiplier * c.alphaMultiplier;
    // The child's transform runs first, then the parent's: with a parent multiplier of 0.5 and
    // offset of 10, a child offset of 40 gives 0.5 * 40 + 10 = 30.
    r.redOffset = p.redMultiplier * c.redOffset + p.redOffset;
    r.greenOffset = p.greenMultiplier * c.greenOffset + p.greenOffset;
    r.blueOffset = p.blueMultiplier * c.blueOffset + p.blueOffset;
    r.alphaOffset = p.alphaMultiplier * c.alphaOffset + p.alphaOffset;
    return r;
}

uint32_t applyColor(const ColorTransform& ct, double alpha, uint32_t rgba) {
    double r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
    // Clamped before the inherited alpha is applied: alpha 255 with offset 100 at half alpha gives
    // 127.5, rounded to 128, where scaling 355 would give 178.
    double a2 = std::clamp(a * ct.alphaMultiplier + ct.alphaOffset, 0.0, 255.0);
    return channel(r * ct.redMultiplier + ct.redOffset) << 24 |
           channel(g * ct.greenMultiplier + ct.greenOffset) << 16 |
           channel(b * ct.blueMultiplier + ct.blueOffset) << 8 |
           channel(a2 * std::clamp(alpha, 0.0, 1.0));
}

uint32_t darkenColor(uint32_t rgba, double factor) {
    ColorTransform ct;
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = factor;
    return applyColor(ct, 1, rgba);
}

// True when multiplying by factors from 0 to 1 does the whole job: HELD passes, HOVERED fails by
// its offsets.
bool colorIsModulation(const ColorTransform& ct) {
    auto unit = [](double m) { return m >= 0 && m <= 1; };
    return unit(ct.redMultiplier) && unit(ct.greenMultiplier) && unit(ct.blueMultiplier) &&
           unit(ct.alphaMultiplier) && ct.redOffset == 0 && ct.greenOffset == 0 &&
           ct.blueOffset == 0 && ct.alphaOffset == 0;
}

Quad quadCorners(const Affine& m, const Rect& r) {
    // Each corner is mapped on its own, so a turned rectangle stays a slanted quad.
    return {m.apply({r.x, r.y}), m.apply({r.right(), r.y}), m.apply({r.right(), r.bottom()}),
            m.apply({r.x, r.bottom()})};
}

Quad lineQuad(Point p0, Point p1, double width) {
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    double len = std::hypot(dx, dy);
    // A line from (0, 0) to (10, 0) of width 4 has h = 2 and n = (0, 2), giving corners (0, 2),
    // (10, 2), (10, -2) and (0, -2).
    double h = width / 2;
    // Along the line (u) and across it (n), each half the width long.
    double ux = 1, uy = 0;
    // With no length there is no direction; the preset (1, 0) avoids dividing by zero and lets the
    // dot case below widen along x.
    if (len > 0) ux = dx / len, uy = dy / len;
    double nx = -uy * h, ny = ux * h;
    if (len == 0) {
        // A dot: a square around the point.
        p0 = {p0.x - ux * h, p0.y - uy * h};
        p1 = {p1.x + ux * h, p1.y + uy * h};
    }
    return {Point{p0.x + nx, p0.y + ny}, Point{p1.x + nx, p1.y + ny},
            Point{p1.x - nx, p1.y - ny}, Point{p0.x - nx, p0.y - ny}};
}

double verticalScale(const Affine& m) { return std::hypot(m.c, m.d); }

}  // namespace halvo
