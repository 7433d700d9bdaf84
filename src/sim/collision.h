#pragma once
// The tests that nearly every rule of play shares: a point against a piece's rectangle, the
// sign of a number, and a carried key opening its door.

#include <cmath>

namespace halvo {

class Piece;
struct Carrier;

// Whether (px, py) lies in the piece's closed rectangle; with `withOffset` the offset of the
// piece's layer is added to its x (for points in engine coordinates). Carried pieces and
// pieces faded below 0.1 opacity are never hit.
bool isPointInBlock(double px, double py, const Piece& piece, bool withOffset);

// A quick test before the point tests: false when no point of the box [x0, x1] x [y0, y1]
// (engine coordinates) can lie in the piece's rectangle, so its point tests can be skipped.
bool mayTouch(const Piece& piece, double x0, double y0, double x1, double y1);

// +1 for a positive number, -1 otherwise (zero included).
inline double signOf(double n) { return n > 0 ? 1 : -1; }

// The nearest whole number, halves going up: -2.5 gives -2, 2.5 gives 3.
inline double roundHalfUp(double v) {
    // Not floor(v + 0.5): that sum rounds 0.49999999999999994 up to 1.
    double r = std::floor(v);
    return v - r >= 0.5 ? r + 1 : r;
}

// Opens `piece` as a door with the key the carrier holds, if it is that key's door. The key
// is spent, the door starts fading, and "doorOpen" plays. True when it opened.
bool testUnlockDoor(Piece& piece, Carrier& carrier);

}  // namespace halvo
