#pragma once
// The collision points of the robot and of the monster: marker children of their art,
// as offsets from their origins (the middle of the floor line under them; y grows down).
// Stages and their solutions depend on these, so a change here changes what every stage
// asks of the player. The art is drawn to match them.

#include "platform/geometry.h"

namespace halvo {

// The robot. Its art is 30 units wide (wheels and body within x = -15..15) and its head
// shell tops out 55 units up, with a springy antenna above that.

// The feet, on the origin line: a standing robot sinks 3.6 units into its floor each frame
// before it is put back on it, so the feet are always inside the floor (at most 3.6 above the
// origin would do), and inside a gate whose bottom edge lies on that floor.
constexpr Point COL_BOTTOM{0, 0};
// The top of the head, 58 up: under the 80 that lets the robot stand in the gate (two cells)
// and pass gaps two cells high. It cannot pass a gap one cell high.
constexpr Point COL_TOP{0, -58};
// The sides, at the body's edges 15 either way, so the robot is 30 wide: left2 and right2
// are 30 apart, well under the gate's 80, and a two-cell tube holds it with room to spare.
// The low points are 12 up: more than the 3.6 a standing robot sinks (so floors never push it
// sideways) and under 40, so a step one cell high stops it instead of being climbed into.
// The high points, 44 up, are beside the head, where a wall met in a jump stops it.
constexpr Point COL_LEFT1{-15, -12};
constexpr Point COL_LEFT2{-15, -44};
constexpr Point COL_RIGHT1{15, -12};
constexpr Point COL_RIGHT2{15, -44};

// The monster, 30 units wide and about 26 high; its middle, which the attack test takes 13
// up, is the middle of its body.

// The bottom, on the origin line, so a standing monster (which also sinks 3.6 units a frame)
// keeps it inside its floor.
constexpr Point ENEMY_COL_BOTTOM{0, 0};
// The top of its dome.
constexpr Point ENEMY_COL_TOP{0, -25};
// The sides, 9 up: above the 3.6 it sinks, under a one-cell step (which makes it hop),
// at the edges of its body, 14 either way.
constexpr Point ENEMY_COL_LEFT{-14, -9};
constexpr Point ENEMY_COL_RIGHT{14, -9};

}  // namespace halvo
