/*
 * Turns index text into a map from sprite name to page rectangle, and such a map back into text.
 * Reading goes line by line: each line is cut at blanks, its numbers are range-checked, and only a
 * line that passes whole is stored, so one bad line does not stop the rest.
 */
#include "assets/atlas_index.h"

#include <charconv>

namespace halvo {

namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the line's end leave an empty piece here, which is dropped, so no returned
        // field is empty.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool whole(std::string_view s, int lo, int hi, int& value) {
    // The end check refuses trailing characters, as in 12px, and a number too big for int fails
    // through ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= lo && value <= hi;
}

}  // namespace

AtlasIndex AtlasIndex::parse(std::string_view text, std::vector<std::string>* errors) {
    AtlasIndex index;
    int lineNo = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto f = fields(line);
        if (f.empty() || f[0].front() == '#') continue;
        AtlasEntry e;
        // The count is tested first because the later terms index up to f[5]. With x at 16383, a w
        // of 1 just fits the page and 2 is refused.
        bool ok = f.size() == 6 && f[0].size() <= MAXSPRITENAME &&
                  whole(f[1], 0, MAXATLASPAGES - 1, e.page) &&
                  whole(f[2], 0, MAXATLASPIXELS - 1, e.x) && whole(f[3], 0, MAXATLASPIXELS - 1, e.y) &&
                  whole(f[4], 1, MAXATLASPIXELS, e.w) && whole(f[5], 1, MAXATLASPIXELS, e.h) &&
                  e.x + e.w <= MAXATLASPIXELS && e.y + e.h <= MAXATLASPIXELS;
        if (!ok) {
            if (errors) errors->push_back("atlas index line " + std::to_string(lineNo) + " skipped");
            continue;
        }
        index.entries[std::string(f[0])] = e;
        // The count never drops: a name that a later line moves from page 3 to page 0 still leaves
        // it at 4.
        index.pageCount = std::max(index.pageCount, e.page + 1);
    }
    return index;
}

// The result points into the map, so it lasts only as long as that entry.
const AtlasEntry* AtlasIndex::find(std::string_view name) const {
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

std::string formatAtlasIndex(const std::map<std::string, AtlasEntry, std::less<>>& entries) {
    // The leading '#' makes parse skip this heading.
    std::string out = "# name page x y w h (atlas pixels)\n";
    for (const auto& [name, e] : entries) {
        out += name + ' ' + std::to_string(e.page) + ' ' + std::to_string(e.x) + ' ' +
               std::to_string(e.y) + ' ' + std::to_string(e.w) + ' ' + std::to_string(e.h) + '\n';
    }
    return out;
}

}  // namespace halvo
