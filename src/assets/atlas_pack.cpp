/*
 * Walks the rectangles once, tallest first, with a single open shelf, and never goes back to room
 * left on earlier shelves or pages.
 */
#include "assets/atlas_pack.h"

#include <algorithm>
#include <numeric>

namespace halvo {

std::optional<std::vector<PackPlace>> shelfPack(const std::vector<PackSize>& sizes, int pageSize,
                                                int pad) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal heights keep the caller's order and the same input gives the same pages.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a].h > sizes[b].h; });
    std::vector<PackPlace> places(sizes.size());
    int page = 0, shelfY = 0, shelfH = 0, cursorX = 0;
    for (std::size_t i : order) {
        int w = sizes[i].w + 2 * pad, h = sizes[i].h + 2 * pad;
        if (sizes[i].w <= 0 || sizes[i].h <= 0 || w > pageSize || h > pageSize) return std::nullopt;
        // With pageSize 64 and pad 1, two sprites 30 wide take 32 each and fill a shelf exactly; a
        // third wraps.
        if (cursorX + w > pageSize) {  // next shelf
            shelfY += shelfH;
            shelfH = 0;
            cursorX = 0;
        }
        // Tested after the wrap, which may just have moved the shelf down.
        if (shelfY + h > pageSize) {  // next page
            ++page;
            shelfY = shelfH = cursorX = 0;
        }
        places[i] = {page, cursorX + pad, shelfY + pad};
        cursorX += w;
        shelfH = std::max(shelfH, h);
    }
    return places;
}

}  // namespace halvo
