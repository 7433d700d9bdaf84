#include "atlas_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "assets/atlas_index.h"
#include "assets/atlas_pack.h"
#include "sprite_render.h"

namespace halvo::bake {

namespace {

// Copies a sprite's outermost pixels one pixel outward, into its padding, so that filtering
// at its edges never mixes in a neighbour or empty space: stretched strips stay seamless.
void extrude(cairo_surface_t* page, int x, int y, int w, int h) {
    auto* data = cairo_image_surface_get_data(page);
    int stride = cairo_image_surface_get_stride(page);
    auto px = [&](int cx, int cy) -> uint32_t& {
        return *reinterpret_cast<uint32_t*>(data + cy * stride + cx * 4);
    };
    for (int cx = x; cx < x + w; ++cx) {
        px(cx, y - 1) = px(cx, y);
        px(cx, y + h) = px(cx, y + h - 1);
    }
    for (int cy = y - 1; cy <= y + h; ++cy) {
        px(x - 1, cy) = px(x, cy);
        px(x + w, cy) = px(x + w - 1, cy);
    }
}

}  // namespace

bool writeAtlas(const std::string& outDir, std::string& error) {
    std::string missing;
    auto images = renderAll(missing);
    if (!missing.empty()) {
        error = "no painter for: " + missing;
        return false;
    }
    const auto& defs = spriteDefs();
    std::vector<PackSize> sizes;
    for (const SpriteDef& d : defs) sizes.push_back({pixelsOf(d.width), pixelsOf(d.height)});
    auto places = shelfPack(sizes, ATLASPAGE, ATLASPAD);
    if (!places) {
        error = "a sprite is larger than an atlas page";
        return false;
    }
    int pages = 0;
    for (const PackPlace& p : *places) pages = std::max(pages, p.page + 1);

    std::filesystem::create_directories(outDir);
    std::map<std::string, AtlasEntry, std::less<>> entries;
    for (int page = 0; page < pages; ++page) {
        // The page is only as large as its sprites and their padding: the game keeps every
        // pixel of it in memory, and the packer leaves the bottom of the last page empty.
        int width = 0, height = 0;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const PackPlace& p = (*places)[i];
            if (p.page != page) continue;
            width = std::max(width, p.x + sizes[i].w + ATLASPAD);
            height = std::max(height, p.y + sizes[i].h + ATLASPAD);
        }
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        cairo_t* cr = cairo_create(surface.get());
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const PackPlace& p = (*places)[i];
            if (p.page != page) continue;
            cairo_set_source_surface(cr, images.at(defs[i].name).get(), p.x, p.y);
            cairo_paint(cr);
            entries[defs[i].name] = {page, p.x, p.y, sizes[i].w, sizes[i].h};
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const PackPlace& p = (*places)[i];
            if (p.page == page) extrude(surface.get(), p.x, p.y, sizes[i].w, sizes[i].h);
        }
        cairo_surface_mark_dirty(surface.get());
        std::string path = outDir + "/atlas" + std::to_string(page) + ".png";
        if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
            error = "cannot write " + path;
            return false;
        }
    }
    // The index last, through a temporary file: the build takes it as the sign of a whole bake.
    std::string index = outDir + "/atlas.txt", temp = index + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << formatAtlasIndex(entries);
        if (!out) {
            error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, index, ec);
    if (ec) {
        error = "cannot write " + index;
        return false;
    }
    return true;
}

}  // namespace halvo::bake
