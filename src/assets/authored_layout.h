#pragma once
// The children that the art places inside a clip: the robot's head and collision points,
// the monster's points, the editor handles on each piece, the touch buttons and hints of the
// input controller, the palette's items, and the select screen's panels and their figures.
// Whoever builds such an object creates these children and finds them by name.

#include <string_view>
#include <vector>

namespace halvo {

struct AuthoredChild {
    const char* name;       // the child's name, by which the rules find it
    const char* className;  // its clip class in the asset library; "" for a bare node
    double x = 0, y = 0;    // in the parent's units
    double scaleX = 1, scaleY = 1, rotation = 0;
};

// The children of a class (or of a bare layer, by its name: "upgradeLayer"), in child order,
// the first drawn first. Empty for anything else.
const std::vector<AuthoredChild>& authoredChildren(std::string_view parent);

}  // namespace halvo
