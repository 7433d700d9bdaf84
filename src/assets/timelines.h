#pragma once
// The asset library's timelines, registered family by family. Each maker fills the
// timelines of its classes; `add` gives a fresh timeline for a class name.

#include <functional>
#include <string>

#include "platform/clip.h"

namespace halvo::timelines {

using Add = std::function<Timeline&(const std::string& className)>;

void pieces(const Add& add);     // blocks, gate, switch, wire, carriables
void actors(const Add& add);     // the robot's body and head, the monster
void interfaceAndEffects(const Add& add);  // effects, touch controls, editor, menus, canvas

// A still look of one frame, stopped there.
inline void still(Timeline& t) {
    t.frameCount = 1;
    t.stopAt(1);
}

}  // namespace halvo::timelines
