#pragma once
// Shelf packing of sprite rectangles onto atlas pages, for the bake tool.

#include <optional>
#include <vector>

namespace halvo {

struct PackSize {
    int w = 0, h = 0;  // pixels
};

struct PackPlace {
    int page = 0, x = 0, y = 0;  // the rectangle's top-left, inside its padding
};

// Places every rectangle on square pages of `pageSize` pixels, each with `pad` pixels of
// room on every side that no other rectangle's room overlaps. Tallest rectangles go first,
// left to right along shelves, a new shelf or page opening when one is full. The result
// holds one place per size, in the order given; none when a rectangle cannot fit a page.
std::optional<std::vector<PackPlace>> shelfPack(const std::vector<PackSize>& sizes, int pageSize,
                                                int pad);

}  // namespace halvo
