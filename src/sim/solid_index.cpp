#include "sim/solid_index.h"

#include <algorithm>
#include <cmath>

#include "sim/pieces.h"

namespace halvo {

namespace {
// A piece wider than this many columns, or farther out than FARCOLUMN, is answered always:
// listing it under every column it covers would cost more than testing it.
constexpr double WIDECOLUMNS = 64;
constexpr double FARCOLUMN = 1e12;
}  // namespace

void PieceColumns::rebuild(const std::vector<const Piece*>& pieces) {
    groups_.clear();
    always_.clear();
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        const Piece& p = *pieces[i];
        double a = p.x, b = p.x + BLOCKSIZE * p.cellsX();
        double lo = std::min(a, b) / BLOCKSIZE, hi = std::max(a, b) / BLOCKSIZE;
        if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo > WIDECOLUMNS || std::abs(lo) > FARCOLUMN ||
            std::abs(hi) > FARCOLUMN) {
            always_.push_back(i);
            continue;
        }
        auto g = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.layer == p.parent(); });
        if (g == groups_.end()) g = groups_.insert(groups_.end(), Group{p.parent(), {}});
        for (auto c = static_cast<int64_t>(std::floor(lo)); c <= static_cast<int64_t>(std::floor(hi)); ++c) {
            g->byColumn.emplace_back(c, i);
        }
    }
    for (Group& g : groups_) std::sort(g.byColumn.begin(), g.byColumn.end());
}

void PieceColumns::near(double x0, double x1, bool engine, std::vector<int>& out) const {
    out = always_;
    for (const Group& g : groups_) {
        double offset = engine && g.layer ? g.layer->x : 0;
        double lo = (std::min(x0, x1) - offset) / BLOCKSIZE, hi = (std::max(x0, x1) - offset) / BLOCKSIZE;
        if (!std::isfinite(lo) || !std::isfinite(hi) || std::abs(lo) > FARCOLUMN || std::abs(hi) > FARCOLUMN) {
            // A range out of the columns' reach: every piece of the layer may meet it.
            for (const auto& [c, i] : g.byColumn) out.push_back(i);
            continue;
        }
        // A cell of margin each way covers rounding in the offset and edges that just touch.
        auto first = static_cast<int64_t>(std::floor(lo)) - 1, last = static_cast<int64_t>(std::floor(hi)) + 1;
        auto it = std::lower_bound(g.byColumn.begin(), g.byColumn.end(), std::pair<int64_t, int>{first, -1});
        for (; it != g.byColumn.end() && it->first <= last; ++it) out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace halvo
