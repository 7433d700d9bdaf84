#pragma once
// Putting the children that the art places inside a screen or panel where the layout says,
// so that the screen can reach them by name.

#include <memory>
#include <string_view>

#include "platform/clip.h"

namespace halvo {

// Gives `child` the name, position, scale and rotation that the layout of `parentClass`
// holds for `name` (the origin when it has none) and attaches it as `parent`'s topmost child.
void placeAuthored(Node& parent, Node& child, std::string_view parentClass, std::string_view name);

// A clip of the class the layout names for `name` inside `parentClass`, placed as above. A
// name the layout lacks gets a clip of that name's class.
std::unique_ptr<Clip> placedClip(Node& parent, std::string_view parentClass, std::string_view name);

}  // namespace halvo
