#pragma once
// The collision points of the robot and of the monsters, relative to their origins (the
// point on the floor line under the middle of the body). Stages and their solutions depend
// on these: changing one changes what every stage asks of the player.

#include "platform/geometry.h"

namespace halvo {

// The feet: on the origin line, so a standing robot (which sinks 3.6 units into the floor
// each frame before it is put back) always has its feet inside the floor, and inside a gate
// whose bottom edge lies on that floor.
constexpr Point COL_BOTTOM{0, 0};
// The top of the head: 58 units up, under the 80 that a two-cell gap and the gate allow.
constexpr Point COL_TOP{0, -58};
// The sides: 15 units either way, so the robot (30 wide) fits a one-cell tube and the gate;
// both points well above the 3.6 units a standing robot sinks each frame.
constexpr Point COL_LEFT1{-15, -12};
constexpr Point COL_LEFT2{-15, -44};
constexpr Point COL_RIGHT1{15, -12};
constexpr Point COL_RIGHT2{15, -44};

}  // namespace halvo
