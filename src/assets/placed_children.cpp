/*
 * Both functions search the authored layout by parent class and child name: one places a node the
 * caller already has, the other first builds the clip and then places it the same way.
 */
#include "assets/placed_children.h"

#include "assets/asset_library.h"
#include "assets/authored_layout.h"

namespace halvo {

namespace {

const AuthoredChild* findAuthored(std::string_view parentClass, std::string_view name) {
    for (const AuthoredChild& c : authoredChildren(parentClass)) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace

void placeAuthored(Node& parent, Node& child, std::string_view parentClass, std::string_view name) {
    child.name = std::string(name);
    // Without an entry, the child's position, scale and rotation stay as they were.
    if (const AuthoredChild* c = findAuthored(parentClass, name)) {
        child.x = c->x, child.y = c->y;
        child.scaleX = c->scaleX, child.scaleY = c->scaleY;
        child.rotation = c->rotation;
    }
    parent.addChild(&child);
}

std::unique_ptr<Clip> placedClip(Node& parent, std::string_view parentClass, std::string_view name) {
    const AuthoredChild* c = findAuthored(parentClass, name);
    // An empty class name falls back to `name` too: "upgradeLayer" inside "StageSelect" gets the
    // timeline of "upgradeLayer".
    std::string_view cls = c && *c->className ? std::string_view(c->className) : name;
    auto clip = std::make_unique<Clip>(AssetLibrary::timeline(cls));
    placeAuthored(parent, *clip, parentClass, name);
    return clip;
}

}  // namespace halvo
