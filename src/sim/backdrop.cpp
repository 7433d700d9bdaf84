#include "sim/backdrop.h"

#include <algorithm>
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

// A small integer hash for the earth's grain; the same everywhere.
uint32_t hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u;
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
    double dy = top ? H : 0;
    std::vector<float> cover(std::size_t(w) * h, 0.f);
    for (const Rect& r : rects) {
        double x0 = (r.x - left) / BACKDROPSCALE, x1 = (r.right() - left) / BACKDROPSCALE;
        double y0 = (r.y + dy) / BACKDROPSCALE, y1 = (r.bottom() + dy) / BACKDROPSCALE;
        int px0 = static_cast<int>(std::floor(std::max(x0, 0.0)));
        int px1 = static_cast<int>(std::ceil(std::min(x1, double(w))));
        int py0 = static_cast<int>(std::floor(std::max(y0, 0.0)));
        int py1 = static_cast<int>(std::ceil(std::min(y1, double(h))));
        for (int py = py0; py < py1; ++py) {
            double fy = std::min(y1, py + 1.0) - std::max(y0, double(py));
            for (int px = px0; px < px1; ++px) {
                double fx = std::min(x1, px + 1.0) - std::max(x0, double(px));
                float& c = cover[std::size_t(py) * w + px];
                c = std::min(1.f, c + static_cast<float>(fx * fy));
            }
        }
    }

    std::vector<float> glow = cover;
    boxBlur(glow, w, h, BACKDROPGLOW);

    auto raster = std::make_unique<Raster>();
    raster->width = w;
    raster->height = h;
    raster->pixels.resize(std::size_t(w) * h);
    // The earth darkens toward its edges, where the blurred coverage falls off.
    int ox = static_cast<int>(std::floor(left / BACKDROPSCALE));
    int oy = static_cast<int>(std::floor(-dy / BACKDROPSCALE));
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            std::size_t i = std::size_t(py) * w + px;
            double a = cover[i], g = std::min(1.0f, glow[i]);
            uint32_t grain = hash(px + ox, py + oy);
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
