/*
 * Runs the painter registered under each sprite's name on a fresh, transparent image and gathers
 * the results by name; a sprite without a painter is noted and skipped, so the rest still render.
 */
#include "sprite_render.h"

#include <cmath>

#include "draw_kit.h"

namespace halvo::bake {

int pixelsOf(double units) { return static_cast<int>(std::lround(units * ATLASSCALE)); }

Surface renderSprite(const SpriteDef& def) {
    auto it = painters().find(def.name);
    if (it == painters().end()) return nullptr;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsOf(def.width), pixelsOf(def.height)));
    cairo_t* cr = cairo_create(s.get());
    // Painters draw in the sprite's own units; this turns them into atlas pixels.
    cairo_scale(cr, ATLASSCALE, ATLASSCALE);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    it->second(cr, def);
    cairo_destroy(cr);
    // Finishes pending drawing, so the pixels can be read directly.
    cairo_surface_flush(s.get());
    return s;
}

std::map<std::string, Surface, std::less<>> renderAll(std::string& missing) {
    std::map<std::string, Surface, std::less<>> out;
    for (const SpriteDef& def : spriteDefs()) {
        Surface s = renderSprite(def);
        if (!s) {
            missing += missing.empty() ? def.name : std::string(", ") + def.name;
            continue;
        }
        // If two definitions share a name, the first image stays.
        out.emplace(def.name, std::move(s));
    }
    return out;
}

}  // namespace halvo::bake
