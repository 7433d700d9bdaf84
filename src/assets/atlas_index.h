#pragma once
// Where each sprite lies in the baked atlas pages, read from the bake's index text: one line
// per sprite, "name page x y w h", in atlas pixels.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace halvo {

struct AtlasEntry {
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const AtlasEntry&) const = default;
};

// Bounds on what an index may describe, so that a damaged file cannot ask for absurd sizes.
constexpr int MAXATLASPAGES = 64;
constexpr int MAXATLASPIXELS = 16384;  // each way, per page
constexpr std::size_t MAXSPRITENAME = 128;

struct AtlasIndex {
    std::map<std::string, AtlasEntry, std::less<>> entries;
    int pageCount = 0;  // one more than the highest page named

    // Reads an index. Blank lines and lines starting with '#' are skipped; so is any line
    // that is not exactly a name and five whole numbers within the bounds above (each such
    // line is described in `errors` when given). A name given twice keeps its last line.
    static AtlasIndex parse(std::string_view text, std::vector<std::string>* errors = nullptr);

    const AtlasEntry* find(std::string_view name) const;
};

// The index text of these entries, in name order, which `parse` reads back unchanged.
std::string formatAtlasIndex(const std::map<std::string, AtlasEntry, std::less<>>& entries);

}  // namespace halvo
