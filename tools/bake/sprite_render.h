#pragma once
// Sprites rendered to images: each at ATLASSCALE pixels per unit, its box filling the image.

#include <cairo.h>

#include <map>
#include <memory>
#include <string>

#include "assets/sprites.h"

namespace halvo::bake {

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// The image of one sprite, or null when no painter draws it.
Surface renderSprite(const SpriteDef& def);

// Every sprite's image, by name; `missing` names any sprite with no painter.
std::map<std::string, Surface, std::less<>> renderAll(std::string& missing);

// The sprite's size in atlas pixels.
int pixelsOf(double units);

}  // namespace halvo::bake
