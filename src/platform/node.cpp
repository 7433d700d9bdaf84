/*
 * Keeps the parent pointer and the child list of each node in step, so the tree can be walked
 * either way. Transforms are computed afresh from the fields by climbing the parents, while bounds
 * and frame ticks descend through the children. Nothing is cached, so a changed field counts at
 * the next call.
 */
#include "platform/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvo {

Node::~Node() {
    if (parent_) parent_->removeChild(this);
    for (Node* c : children_) c->parent_ = nullptr;
}

void Node::addChild(Node* child) { addChildAt(child, children_.size()); }

void Node::addChildAt(Node* child, std::size_t index) {
    if (!child || child == this) return;
    // Detaching comes before the index is limited, since a child of this same node shortens the
    // list. With three children, addChild on the first passes 3, the list shrinks to 2, and the
    // child lands at index 2, on top.
    if (child->parent_) child->parent_->removeChild(child);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->parent_ = this;
}

void Node::removeChild(Node* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeChildren() {
    for (Node* c : children_) c->parent_ = nullptr;
    children_.clear();
}

int Node::childIndex(const Node* child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

Affine Node::localTransform() const {
    double r = rotation * std::numbers::pi / 180.0;
    double cs = rotation == 0 ? 1 : std::cos(r), sn = rotation == 0 ? 0 : std::sin(r);
    // Scale applies first, then rotation, then the offset: at scaleX 2 and rotation 90, the point
    // (1, 0) goes to (x, y + 2).
    return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

Affine Node::globalTransform() const {
    Affine t = localTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
    return t;
}

Rect Node::bounds(const Node* space) const {
    Affine toSpace;
    if (space && space != this) toSpace = space->globalTransform().inverted() * globalTransform();
    return boundsWith(toSpace);
}

Rect Node::boundsWith(const Affine& toSpace) const {
    Rect r;
    Rect own = contentBounds();
    if (!own.empty()) r = toSpace.applyBounds(own);
    for (const Node* c : children_) {
        if (!c->visible) continue;
        r = r.united(c->boundsWith(toSpace * c->localTransform()));
    }
    return r;
}

void Node::advanceTree() {
    advanceFrame();
    // A copy: a frame script may attach or detach nodes.
    auto kids = children_;
    for (Node* c : kids) {
        // A child that an earlier sibling's script detached gets no tick.
        if (c->parent_ == this) c->advanceTree();
    }
}

Rect Shape::contentBounds() const {
    Rect r;
    for (const auto& it : items) {
        // Half the width on each side: a line from (0, 0) to (10, 0) of width 2 gives x -1, y -1,
        // 12 wide and 2 high.
        double pad = it.line ? it.width / 2 : 0;
        Rect b{std::min(it.x0, it.x1) - pad, std::min(it.y0, it.y1) - pad,
               std::abs(it.x1 - it.x0) + 2 * pad, std::abs(it.y1 - it.y0) + 2 * pad};
        r = r.united(b);
    }
    return r;
}

}  // namespace halvo
