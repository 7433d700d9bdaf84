#include "platform/draw_walk.h"

#include <algorithm>
#include <cmath>

namespace halvo {

namespace {

void walk(const Node& node, const DrawState& parent,
          const std::function<void(const Node&, const DrawState&)>& visit) {
    if (!node.visible) return;
    DrawState s{parent.transform * node.localTransform(), parent.alpha * node.alpha,
                composeColor(parent.color, node.color), parent.clipped, parent.clip};
    if (!(s.alpha > 0)) return;
    if (!node.clip.empty()) {
        Rect own = s.transform.applyBounds(node.clip);
        s.clip = s.clipped ? s.clip.intersected(own) : own;
        s.clipped = true;
        if (s.clip.empty()) return;  // nothing of it can show
    }
    visit(node, s);
    for (const Node* c : node.children()) walk(*c, s, visit);
}

uint32_t channel(double v) {
    if (!(v > 0)) return 0;
    return static_cast<uint32_t>(std::lround(std::min(v, 255.0)));
}

}  // namespace

void walkDrawTree(const Node& root,
                  const std::function<void(const Node&, const DrawState&)>& visit) {
    walk(root, DrawState{}, visit);
}

ColorTransform composeColor(const ColorTransform& p, const ColorTransform& c) {
    ColorTransform r;
    r.redMultiplier = p.redMultiplier * c.redMultiplier;
    r.greenMultiplier = p.greenMultiplier * c.greenMultiplier;
    r.blueMultiplier = p.blueMultiplier * c.blueMultiplier;
    r.alphaMultiplier = p.alphaMultiplier * c.alphaMultiplier;
    r.redOffset = p.redMultiplier * c.redOffset + p.redOffset;
    r.greenOffset = p.greenMultiplier * c.greenOffset + p.greenOffset;
    r.blueOffset = p.blueMultiplier * c.blueOffset + p.blueOffset;
    r.alphaOffset = p.alphaMultiplier * c.alphaOffset + p.alphaOffset;
    return r;
}

uint32_t applyColor(const ColorTransform& ct, double alpha, uint32_t rgba) {
    double r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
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

bool colorIsModulation(const ColorTransform& ct) {
    auto unit = [](double m) { return m >= 0 && m <= 1; };
    return unit(ct.redMultiplier) && unit(ct.greenMultiplier) && unit(ct.blueMultiplier) &&
           unit(ct.alphaMultiplier) && ct.redOffset == 0 && ct.greenOffset == 0 &&
           ct.blueOffset == 0 && ct.alphaOffset == 0;
}

Quad quadCorners(const Affine& m, const Rect& r) {
    return {m.apply({r.x, r.y}), m.apply({r.right(), r.y}), m.apply({r.right(), r.bottom()}),
            m.apply({r.x, r.bottom()})};
}

Quad lineQuad(Point p0, Point p1, double width) {
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    double len = std::hypot(dx, dy);
    double h = width / 2;
    // Along the line (u) and across it (n), each half the width long.
    double ux = 1, uy = 0;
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
