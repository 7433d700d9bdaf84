#pragma once
// The backdrop of a half: its plain blocks drawn once, at a quarter of their size, into an
// raster with a dark glow around them, and shown magnified four times without
// smoothing, so the ground reads as one piece of earth with dark edges. The earth is
// finished as pixel art in the stage's setting: a lit top edge, darker sides and
// undersides, and strata, stones or plates inside.

#include <memory>

#include "platform/node.h"
#include "world/stage_setting.h"

namespace halvo {

// Rasters are bounded so that a stage from outside cannot make the program allocate without
// limit: a larger half is drawn as far as this fits (8192 units each way).
constexpr int MAXBACKDROPPIXELS = 2048;
constexpr double BACKDROPSCALE = 4;
constexpr int BACKDROPGLOW = 8;  // raster pixels of blur, each way

// Draws the blocks now in `blockLayer` (layer coordinates). `left` is the half's left edge;
// the top half's raster ends at y = 0, the bottom half's starts there. Returns none when
// the half has nothing to draw.
std::unique_ptr<Raster> makeBackdrop(const Node& blockLayer, double left, bool top,
                                     StageSetting setting);

}  // namespace halvo
