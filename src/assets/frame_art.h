#pragma once
// What each clip looks like at each frame: the sprites of the baked atlas (see sprites.h)
// that make up the look, each placed in the clip's own units and drawn in order. Looks whose
// parts move (the robot's wheels, the monster's legs, a bouncing spring, an opening tube)
// are posed here frame by frame, so a playing clip animates.

#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/sprites.h"
#include "platform/geometry.h"

namespace halvo {

struct SpritePart {
    std::string_view sprite;
    // Where the sprite's origin goes, then how it is turned (degrees, clockwise) and scaled
    // about that origin, all in the clip's local units.
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    double alpha = 1;
    uint32_t tint = 0xFFFFFFFF;  // 0xRRGGBBAA, multiplied into the sprite's colours
};

// Replaces `out` with the parts that show class `className` at `frame` (counted from 1).
// `label` is the clip's current label; looks are chosen by frame, so it only helps a clip
// whose timeline is unknown here. A class without art, or a look that draws nothing (a
// block's "invis"), leaves `out` empty.
void frameArt(std::string_view className, int frame, std::string_view label,
              std::vector<SpritePart>& out);

// Whether any frame of the class has art here.
bool hasFrameArt(std::string_view className);

// Every class that has art, for tools and tests.
std::vector<std::string_view> frameArtClasses();

// From the sprite's box (0..width, 0..height, in its own units) to the clip's local units:
// T(x, y) * R(rotation) * S(scaleX, scaleY) * T(-originX, -originY).
Affine partTransform(const SpritePart& part, const SpriteDef& def);

// The union of the parts' boxes in the clip's units; parts naming no sprite add nothing.
Rect partsBounds(const std::vector<SpritePart>& parts);

// The union of a class's looks over frames 1..frameCount.
Rect artBounds(std::string_view className, int frameCount);

// The robot's head rides on its body: where the head's origin (its neck) sits and how it is
// turned at a frame of the body clip, in the body's units.
constexpr double PLAYERHEADX = 0, PLAYERHEADY = -33;  // the neck, with the body at rest
struct HeadPose {
    double x = PLAYERHEADX, y = PLAYERHEADY, rotation = 0;
};
HeadPose playerHeadPose(int bodyFrame);

}  // namespace halvo
