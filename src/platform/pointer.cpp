#include "platform/pointer.h"

#include <algorithm>

namespace halvo {

namespace {

// Whether the node's own art covers a point given in window pixels; `toGlobal` is the node's
// transform to window pixels.
bool artAt(const Node& node, const Affine& toGlobal, Point global) {
    Rect art = node.contentBounds();
    if (art.empty()) return false;
    // A node squashed to nothing covers no point.
    if (toGlobal.a * toGlobal.d - toGlobal.b * toGlobal.c == 0) return false;
    Point p = toGlobal.inverted().apply(global);
    return p.x >= art.x && p.x <= art.right() && p.y >= art.y && p.y <= art.bottom();
}

// Whether the node or any visible descendant draws at the point, whatever their mouse flags.
bool subtreeAt(const Node& node, const Affine& toGlobal, Point global) {
    if (artAt(node, toGlobal, global)) return true;
    for (const Node* c : node.children()) {
        if (c->visible && subtreeAt(*c, toGlobal * c->localTransform(), global)) return true;
    }
    return false;
}

Node* hitIn(Node& node, const Affine& toGlobal, Point global) {
    if (!node.visible) return nullptr;
    if (!node.mouseChildren) {
        return node.mouseEnabled && subtreeAt(node, toGlobal, global) ? &node : nullptr;
    }
    const auto& kids = node.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (Node* hit = hitIn(**it, toGlobal * (*it)->localTransform(), global)) return hit;
    }
    return node.mouseEnabled && artAt(node, toGlobal, global) ? &node : nullptr;
}

// The button a hit belongs to: the hit node or its nearest ancestor in button mode.
const Node* buttonOf(const Node* hit) {
    for (const Node* n = hit; n; n = n->parent()) {
        if (n->buttonMode) return n;
    }
    return nullptr;
}

}  // namespace

Node* hitTest(Node& root, Point global) { return hitIn(root, root.localTransform(), global); }

Connection PointerInput::add(Kind kind, Node& node, Handler fn) {
    prune();
    auto alive = std::make_shared<bool>(true);
    entries_.push_back({kind, &node, alive, std::move(fn)});
    return Connection(alive);
}

void PointerInput::prune() {
    std::erase_if(entries_, [](const Entry& e) { return !*e.alive; });
}

void PointerInput::bubble(Kind kind, PointerEvent& e) {
    // The path is fixed before any handler runs: a handler may rearrange the tree.
    std::vector<Node*> path;
    for (Node* n = e.target; n; n = n->parent()) path.push_back(n);
    // A snapshot, so that handlers connected now wait for the next event.
    auto snapshot = entries_;
    for (Node* n : path) {
        e.currentTarget = n;
        for (const Entry& entry : snapshot) {
            if (entry.kind == kind && entry.node == n && *entry.alive) entry.fn(e);
        }
        if (e.propagationStopped) break;
    }
    e.currentTarget = nullptr;
    prune();
}

void PointerInput::press(Node& root, Point at) {
    position = at;
    down = true;
    PointerEvent e{at, hitTest(root, at)};
    pressTarget_ = e.target;
    pressButton_ = buttonOf(e.target);
    light(root);
    bubble(Kind::press, e);
    pressed.emit(e);
}

void PointerInput::light(Node& root) {
    const Node* under = buttonOf(hitTest(root, position));
    held = down && under == pressButton_ ? under : nullptr;
    hovered = !down && hovers ? under : nullptr;
}

void PointerInput::move(Node& root, Point at) {
    position = at;
    light(root);
    PointerEvent e{at};
    moved.emit(e);
}

void PointerInput::release(Node& root, Point at) {
    position = at;
    down = false;
    PointerEvent e{at, hitTest(root, at)};
    const Node* pressedOn = pressTarget_;
    pressTarget_ = nullptr;
    pressButton_ = nullptr;
    light(root);
    released.emit(e);
    if (e.target && e.target == pressedOn) {
        PointerEvent click{at, e.target};
        bubble(Kind::click, click);
    }
}

}  // namespace halvo
