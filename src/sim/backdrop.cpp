#include "sim/backdrop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace halvo {

namespace {

// Three passes of a box blur of `radius` pixels give a soft, nearly Gaussian glow.
void boxBlur(std::vector<float>& a, int w, int h, int size) {
    std::vector<float> tmp(a.size());
    int lo = size / 2, hi = size - lo - 1;  // taps from -lo to +hi
    auto pass = [&](bool horizontal) {
        int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> float& {
                return horizontal ? a[std::size_t(line) * w + i] : a[std::size_t(i) * w + line];
            };
            double sum = 0;
            for (int i = -lo; i <= hi - 1; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                int add = i + hi, sub = i - lo - 1;
                if (add >= 0 && add < n) sum += at(add);
                if (sub >= 0 && sub < n) sum -= at(sub);
                float v = static_cast<float>(sum / size);
                if (horizontal) tmp[std::size_t(line) * w + i] = v;
                else tmp[std::size_t(i) * w + line] = v;
            }
        }
        a.swap(tmp);
    };
    for (int q = 0; q < 3; ++q) {
        pass(true);
        pass(false);
    }
}

// A small integer hash for the earth's grain; the same everywhere. Coordinates wrap round
// far out, which the grain does not mind.
uint32_t hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    return h ^ (h >> 16);
}

uint32_t pack(double r, double g, double b) {
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    return c(r) << 24 | c(g) << 16 | c(b) << 8 | 0xFF;
}

}  // namespace

std::unique_ptr<Raster> makeBackdrop(const Node& blockLayer, double left, bool top) {
    // The rectangles of the blocks, in layer units; anything not finite is left out.
    std::vector<Rect> rects;
    Rect box;
    for (const Node* c : blockLayer.children()) {
        if (!c->visible) continue;
        Rect r = c->bounds(&blockLayer);
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
            !std::isfinite(r.height) || r.empty()) {
            continue;
        }
        rects.push_back(r);
        box = box.united(r);
    }
    if (!std::isfinite(left)) left = 0;
    double W = box.width, H = box.height;
    if (!std::isfinite(W) || !std::isfinite(H)) return nullptr;
    double wq = std::floor(W / BACKDROPSCALE), hq = std::floor(H / BACKDROPSCALE);
    if (wq < 1 || hq < 1) return nullptr;
    int w = static_cast<int>(std::min<double>(wq, MAXBACKDROPPIXELS));
    int h = static_cast<int>(std::min<double>(hq, MAXBACKDROPPIXELS));

    // Coverage of each raster pixel by the blocks, with partial pixels at fractional edges.
    // A pixel that some block covers whole is simply covered; only the rims of blocks that
    // end inside a pixel add up fractions, block by block. So the whole cells of a block are
    // counted in a table of corners and summed once at the end: a stage of thousands of big
    // blocks costs their outlines, not their areas.
    double dy = top ? H : 0;
    std::vector<float> cover(std::size_t(w) * h, 0.f);
    std::vector<int> whole(std::size_t(w + 1) * (h + 1), 0);
    auto corner = [&](int px, int py, int d) { whole[std::size_t(py) * (w + 1) + px] += d; };
    for (const Rect& r : rects) {
        double x0 = (r.x - left) / BACKDROPSCALE, x1 = (r.right() - left) / BACKDROPSCALE;
        double y0 = (r.y + dy) / BACKDROPSCALE, y1 = (r.bottom() + dy) / BACKDROPSCALE;
        // Only the part inside the raster is drawn: the bound keeps far blocks (a raster
        // position of 1e300 is finite) from reaching past it, and the casts in range.
        double cx0 = std::clamp(x0, 0.0, double(w)), cx1 = std::clamp(x1, 0.0, double(w));
        double cy0 = std::clamp(y0, 0.0, double(h)), cy1 = std::clamp(y1, 0.0, double(h));
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        int px0 = static_cast<int>(std::floor(cx0)), px1 = static_cast<int>(std::ceil(cx1));
        int py0 = static_cast<int>(std::floor(cy0)), py1 = static_cast<int>(std::ceil(cy1));
        // The pixels it covers whole: [ix0, ix1) x [iy0, iy1).
        int ix0 = static_cast<int>(std::ceil(cx0)), ix1 = static_cast<int>(std::floor(cx1));
        int iy0 = static_cast<int>(std::ceil(cy0)), iy1 = static_cast<int>(std::floor(cy1));
        bool inner = ix0 < ix1 && iy0 < iy1;
        if (inner) {
            corner(ix0, iy0, 1), corner(ix1, iy0, -1), corner(ix0, iy1, -1), corner(ix1, iy1, 1);
        }
        auto part = [&](int px, int py) {
            double fy = std::min(y1, py + 1.0) - std::max(y0, double(py));
            double fx = std::min(x1, px + 1.0) - std::max(x0, double(px));
            float& c = cover[std::size_t(py) * w + px];
            c = std::min(1.f, c + static_cast<float>(fx * fy));
        };
        for (int py = py0; py < py1; ++py) {
            bool innerRow = inner && py >= iy0 && py < iy1;
            if (!innerRow) {
                for (int px = px0; px < px1; ++px) part(px, py);
                continue;
            }
            for (int px = px0; px < ix0; ++px) part(px, py);
            for (int px = ix1; px < px1; ++px) part(px, py);
        }
    }
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            // Summed from the corners: how many blocks cover this pixel whole.
            int& n = whole[std::size_t(py) * (w + 1) + px];
            if (px > 0) n += whole[std::size_t(py) * (w + 1) + px - 1];
            if (py > 0) n += whole[std::size_t(py - 1) * (w + 1) + px];
            if (px > 0 && py > 0) n -= whole[std::size_t(py - 1) * (w + 1) + px - 1];
            if (n > 0) cover[std::size_t(py) * w + px] = 1.f;
        }
    }

    std::vector<float> glow = cover;
    boxBlur(glow, w, h, BACKDROPGLOW);

    auto raster = std::make_unique<Raster>();
    raster->width = w;
    raster->height = h;
    raster->pixels.resize(std::size_t(w) * h);
    // The earth darkens toward its edges, where the blurred coverage falls off.
    auto toInt = [](double v) { return static_cast<int>(std::clamp(std::floor(v), double(INT_MIN), double(INT_MAX))); };
    auto ox = static_cast<uint32_t>(toInt(left / BACKDROPSCALE));
    auto oy = static_cast<uint32_t>(toInt(-dy / BACKDROPSCALE));
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            std::size_t i = std::size_t(py) * w + px;
            double a = cover[i], g = std::min(1.0f, glow[i]);
            uint32_t grain = hash(static_cast<uint32_t>(px) + ox, static_cast<uint32_t>(py) + oy);
            double n = ((grain & 0xFF) / 255.0 - 0.5) * 18;
            double pebble = ((grain >> 8) & 0x3F) == 0 ? -22 : 0;
            double depth = 0.55 + 0.45 * g;  // 1 deep inside, darker near the rim
            double er = (128 + n + pebble) * depth, eg = (86 + n * 0.8 + pebble) * depth,
                   eb = (52 + n * 0.6 + pebble) * depth;
            // The black glow outside the blocks and the earth over it. The ground under both
            // is left clear, so the background shows where there is no earth.
            double cover = a + g * (1 - a);
            if (cover <= 0) {
                raster->pixels[i] = 0;
                continue;
            }
            uint32_t rgb = pack(er * a / cover, eg * a / cover, eb * a / cover) & 0xFFFFFF00u;
            raster->pixels[i] = rgb | static_cast<uint32_t>(std::lround(std::min(1.0, cover) * 255));
        }
    }
    raster->smoothing = false;
    raster->scaleX = raster->scaleY = BACKDROPSCALE;
    raster->x = left;
    raster->y = top ? -H : 0;
    return raster;
}

}  // namespace halvo
