#pragma once
// The display tree: nested visual objects with position, scale, rotation, opacity,
// visibility and a colour tint. Child lists do not own their children: whoever made a
// node owns it, and a node that dies leaves its parent.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace halvo {

class ClipHost;

// Per-channel multipliers and offsets (offsets in 0..255 colour units).
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
    bool operator==(const ColorTransform&) const = default;
    bool isIdentity() const { return *this == ColorTransform{}; }
};

class Node {
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double rotation = 0;  // degrees, clockwise
    double alpha = 1;
    bool visible = true;
    ColorTransform color;
    // When not empty, nothing of this node's subtree is drawn outside this rectangle (in the
    // node's coordinates); the canvas uses it so a stage never spills into the window's bars.
    Rect clip;
    // Whether this node, and its children, take pointer presses.
    bool mouseEnabled = true, mouseChildren = true;
    // A button: lit while the pointer is over it and darkened while it is held down on it,
    // so a player sees what a click would press.
    bool buttonMode = false;
    std::string name;
    // Answers the frame scripts of the clips in this subtree (see ClipHost); none here means
    // the nearest ancestor's.
    ClipHost* clipHost = nullptr;

    // Attaches `child` as the topmost child; a child of another node is moved here,
    // a child of this node is moved to the top.
    void addChild(Node* child);
    void addChildAt(Node* child, std::size_t index);
    void removeChild(Node* child);
    void removeChildren();
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    int childIndex(const Node* child) const;

    Affine localTransform() const;
    // From this node's coordinates to the root's.
    Affine globalTransform() const;
    Point localToGlobal(Point p) const { return globalTransform().apply(p); }
    Point globalToLocal(Point p) const { return globalTransform().inverted().apply(p); }

    // The area this node draws itself, in its own coordinates (children excluded).
    virtual Rect contentBounds() const { return {}; }
    // Everything drawn by this node and its visible descendants, in `space`'s coordinates
    // (in this node's own coordinates when `space` is null).
    Rect bounds(const Node* space = nullptr) const;

    // One tick of the timeline of every clip in this subtree, in drawing order.
    void advanceTree();

protected:
    virtual void advanceFrame() {}

private:
    Rect boundsWith(const Affine& toSpace) const;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
};

// A raster of straight (non-premultiplied) RGBA pixels, 0xRRGGBBAA each.
class Raster : public Node {
public:
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool smoothing = false;
    Rect contentBounds() const override { return {0, 0, double(width), double(height)}; }
};

// Text drawn at run time with the game's font; the origin is the top-left of the text,
// or its top-centre when centred.
class Label : public Node {
public:
    std::string text;
    double size = 16;
    uint32_t rgba = 0xFFFFFFFF;
    bool centred = false;
    bool bold = false;
};

// Flat rectangles and lines, for editor guides and stand-in shapes.
class Shape : public Node {
public:
    struct Item {
        bool line = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // a rectangle's corners, or a line's ends
        uint32_t rgba = 0xFFFFFFFF;
        double width = 1;
    };
    std::vector<Item> items;
    void addRect(double x, double y, double w, double h, uint32_t rgba) {
        items.push_back({false, x, y, x + w, y + h, rgba, 1});
    }
    void addLine(double x0, double y0, double x1, double y1, uint32_t rgba, double width = 1) {
        items.push_back({true, x0, y0, x1, y1, rgba, width});
    }
    Rect contentBounds() const override;
};

}  // namespace halvo
