#pragma once
// What a renderer needs from the display tree, worked out without any device: each visible
// node in drawing order with its transform to window pixels, its opacity and its colour
// transform composed down from the root, and the corner arithmetic of quads and lines.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/geometry.h"
#include "platform/node.h"

namespace halvo {

struct DrawState {
    Affine transform;      // from the node's coordinates to window pixels
    double alpha = 1;      // the product of the alphas from the root down
    ColorTransform color;  // the colour transforms from the root down, composed
    // Where drawing may land, in window pixels: the clips of the node and its ancestors, met.
    bool clipped = false;
    Rect clip;
};

// Visits `root` and every visible descendant, each before its children and children in
// their order, so a later visit draws over an earlier one. A hidden node hides its subtree;
// so does a fully transparent one, which could draw nothing.
void walkDrawTree(const Node& root, const std::function<void(const Node&, const DrawState&)>& visit);

// What one visited node draws, as a hash of the same things drawFingerprint takes.
uint64_t drawHash(const Node& node, const DrawState& state);

// A fingerprint of everything the tree would draw: each visible node's place on the window,
// opacity, colour and clip, and what it shows (a clip's timeline and frame, a raster's
// pixels, a label's text, a shape's items). Trees that would draw alike have the same one.
uint64_t drawFingerprint(const Node& root);

// Decides when a frame is drawn: when what the tree would draw differs from the frame drawn
// last, or when the window has asked for a fresh one (shown again, resized, focused). An
// unchanged screen is not drawn again, however often the clock ticks, unless it shows a form.
class RedrawGate {
public:
    // Whether to draw the tree now; when so, it counts as drawn.
    bool due(const Node& root);
    void force() { forced_ = true; }

private:
    std::optional<uint64_t> drawn_;
    bool forced_ = false;
};

// The transform that applies `child` first and then `parent`.
ColorTransform composeColor(const ColorTransform& parent, const ColorTransform& child);

// A 0xRRGGBBAA colour after a colour transform, with its alpha also scaled by `alpha`.
uint32_t applyColor(const ColorTransform& ct, double alpha, uint32_t rgba);

// The same colour with its red, green and blue darkened by `factor` (0..1), alpha kept.
uint32_t darkenColor(uint32_t rgba, double factor);

// Whether multiplying per vertex (every multiplier within 0..1 and no offset) shows this
// colour transform on a texture exactly; otherwise the texture must be recoloured.
bool colorIsModulation(const ColorTransform& ct);

// A rectangle's corners after a transform: top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<Point, 4>;
Quad quadCorners(const Affine& m, const Rect& r);

// A line from p0 to p1 (window pixels) drawn as a quad `width` pixels wide, in the same
// corner order as quadCorners. A zero-length line gives a square of that width.
Quad lineQuad(Point p0, Point p1, double width);

// How many window pixels one unit of the node's height spans: the size a text must be
// rendered at to be crisp.
double verticalScale(const Affine& m);

}  // namespace halvo
