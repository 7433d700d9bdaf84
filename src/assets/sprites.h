#pragma once
// The sprites the baked atlas holds: every piece of art that the clips' looks are composed
// of, with its size and origin in canvas units. The bake tool draws each one at ATLASSCALE
// pixels per unit; the renderer maps a sprite's atlas rectangle onto its box.

#include <string_view>
#include <vector>

namespace halvo {

// Atlas pixels per canvas unit: art stays crisp on screens up to three times the canvas.
constexpr double ATLASSCALE = 3;

struct SpriteDef {
    const char* name;
    double width, height;      // the box, in canvas units
    double originX, originY;   // the sprite's origin, measured from the box's top-left
};

// Every sprite, in a fixed order (the bake tool packs them in this order).
const std::vector<SpriteDef>& spriteDefs();

// The sprite of that name, or null.
const SpriteDef* findSprite(std::string_view name);

}  // namespace halvo
