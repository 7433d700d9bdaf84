#pragma once
// Pointer input over the display tree: presses, releases and clicks of the mouse (or of the
// finger that stands in for it), delivered to the topmost object under the pointer and then
// to each of its ancestors, the way presses on on-screen objects are expected to behave.

#include <functional>
#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/node.h"
#include "platform/signal.h"

namespace halvo {

struct PointerEvent {
    Point global;              // window pixels: the display root's coordinates
    Node* target = nullptr;    // the topmost node under the pointer that takes presses, if any
    Node* currentTarget = nullptr;  // the node whose handler runs now, as the event bubbles up
    bool propagationStopped = false;

    void stopPropagation() { propagationStopped = true; }
    Point localIn(const Node& node) const { return node.globalToLocal(global); }
};

// The topmost node under `global` (in `root`'s parent's coordinates, window pixels for the
// display root) that takes presses, or none. A hidden node hides its subtree. A node is hit
// where its own art is (`contentBounds`); one that is not `mouseEnabled` is passed through,
// and one that is not `mouseChildren` takes the hits of its whole subtree for itself.
Node* hitTest(Node& root, Point global);

class PointerInput {
public:
    using Handler = std::function<void(PointerEvent&)>;

    // Handlers on one object: called when the event's target is the object or lies inside
    // it, the innermost object first. `node` must outlive the connection.
    [[nodiscard]] Connection onPress(Node& node, Handler fn) { return add(Kind::press, node, std::move(fn)); }
    // A click: the pointer went down and came up again over the same target.
    [[nodiscard]] Connection onClick(Node& node, Handler fn) { return add(Kind::click, node, std::move(fn)); }

    // Anywhere in the window, after the objects' handlers (also when no object was hit).
    Signal<PointerEvent&> pressed, released, moved;
    // One turn of the wheel, or one step of a two-finger pinch, for zooming: above 0 when the
    // wheel turns away from the user (or the fingers close), below 0 towards the user.
    Signal<double> wheel;

    // Where the pointer was last seen, in window pixels, and whether it is down.
    Point position;
    bool down = false;
    Point positionIn(const Node& node) const { return node.globalToLocal(position); }

    // The button (a `buttonMode` node) the pointer is over, and the one it holds down, for the
    // drawing to light. Only compared, never followed: either may have left the tree.
    const Node* hovered = nullptr;
    const Node* held = nullptr;
    // Whether a pointer that is up lights what it is over: not after a finger, whose last
    // place is where it left the glass.
    bool hovers = true;
    // Finds them again for the tree as it is now (each frame, and at each notice).
    void light(Node& root);

    // The backend's notices, in window pixels; `root` is the tree they are tested against.
    void press(Node& root, Point at);
    void move(Node& root, Point at);
    void release(Node& root, Point at);
    void turnWheel(double delta) { wheel.emit(delta); }

private:
    enum class Kind { press, click };
    struct Entry {
        Kind kind;
        Node* node;
        std::shared_ptr<bool> alive;
        Handler fn;
    };
    Connection add(Kind kind, Node& node, Handler fn);
    void bubble(Kind kind, PointerEvent& e);
    void prune();
    std::vector<Entry> entries_;
    // What the last press landed on, for telling a click from a press that slid off. Only
    // compared, never followed: it may have left the tree since.
    const Node* pressTarget_ = nullptr;
    // The button the last press began on: it shows held only while the pointer stays on it.
    const Node* pressButton_ = nullptr;
};

}  // namespace halvo
