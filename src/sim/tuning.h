#pragma once
// The numbers that play is tuned by and that several rules share. A value that only one rule
// uses is named at the top of that rule's file instead.

namespace halvo::tuning {

// Movement, in units and frames.
constexpr double GRAVITY = 4;
constexpr double GENRES = 0.9;     // air resistance, a factor per frame
constexpr double GROUNDRES = 0.5;  // ground resistance without a walk input
constexpr double WALKSPEED = 6;
constexpr double MAXAIRSPEED = 14;
constexpr double JUMPSPEEDY = 30;
constexpr double JUMPSPEEDX = 11;

// Waits between an outcome and its report, in milliseconds.
constexpr int WINWAIT = 2200;
constexpr int LOSSWAIT = 2800;

// The playfield: the seam between the halves, and the outer edges, which the vertical wrap
// joins. Bodies that pass WRAPY downward reappear at -WRAPY, and the other way round.
constexpr double SEAMY = 0;
constexpr double TOPEDGEY = -520;
constexpr double BOTTOMEDGEY = 520;
constexpr double WRAPY = 500;

// A bouncy block throws whoever lands on it upward at this speed, and plays its bounce from
// this frame.
constexpr double BOUNCESPEED = 50;
constexpr int BOUNCEFRAME = 2;

// A body pushed out of a wall is left this far clear of it.
constexpr double WALLGAP = 0.2;

}  // namespace halvo::tuning
