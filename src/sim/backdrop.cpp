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
uint32_t hash(int64_t x, int64_t y) { return hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y)); }

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// A colour of the finish, 0..255 a channel; sums may leave the range until it is packed.
struct Rgb {
    int r, g, b;
};
constexpr Rgb hex(uint32_t c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

// The palette of a setting's ground. The lit edge is `edgeRows` deep (more on some columns,
// up to `edgeJitter`); under it the body of strata, stones and cracks, with darker rims
// along open sides and undersides, and growth above the surface and below the undersides.
// Sizes that the finish divides by are powers of two, given as their shifts: it is worked
// out for every pixel of every half.
struct Finish {
    Rgb edge1, edge2, edge3, edgeDeep, edgeRim;  // top row, 2nd row, the rest, its last row, at a side
    int edgeRows, edgeJitter;
    Rgb underEdge;  // the shaded row under the edge
    Rgb strata[3];
    int strataShift, lensShift;  // bands 2^n high, broken into lenses 2^n wide (0: unbroken)
    Rgb stoneLight, stone, stoneDark;
    Rgb crack, crackLight;  // a crack and its lit lip
    uint32_t crackMask;     // a crack in the cells whose hash has none of these bits; 0: none
    Rgb side, sideInner;    // the column next to an open side, then the one in from it
    Rgb under, underInner;  // the same along undersides
    Rgb tuft, tuftTip;      // above the surface; none when tuftEvery is 0
    int tuftEvery;
    Rgb hang;  // below undersides (roots, drips); none when hangEvery is 0
    int hangEvery;
    int grain;      // the per-pixel grain's amplitude
    int deepShade;  // how much darker the body is deep under the surface, in 256ths
};

// Grass on soft brown earth with pebbles; roots under the overhangs.
constexpr Finish MEADOW = {
    hex(0xA8DC5C), hex(0x78C445), hex(0x5EAA3C), hex(0x43882F), hex(0x3E7A2C), 3, 2,
    hex(0x4C301E),
    {hex(0x8E5D38), hex(0x825432), hex(0x9A6941)}, 3, 0,
    hex(0xB8987A), hex(0x8E7660), hex(0x4E3422),
    {}, {}, 0,
    hex(0x3E2616), hex(0x5E3C24),
    hex(0x342012), hex(0x4E321E),
    hex(0x78C445), hex(0xA8DC5C), 3,
    hex(0x4A301C), 6,
    14, 77,
};

// Cool layered rock lit from above, patches of moss, cracks and a rare crystal; drips
// of stone under the overhangs.
constexpr Finish CAVES = {
    hex(0xB4AECB), hex(0x8E88A9), hex(0x78729A), hex(0x5C5676), hex(0x4A4560), 2, 1,
    hex(0x3E3950),
    {hex(0x605A76), hex(0x56506A), hex(0x6A6480)}, 2, 5,
    hex(0x9A94B4), hex(0x7A7494), hex(0x3A3550),
    hex(0x3A354C), hex(0x7A7494), 7,
    hex(0x2C283A), hex(0x3F3A52),
    hex(0x262232), hex(0x3A354A),
    {}, {}, 0,
    hex(0x4E4862), 5,
    10, 77,
};

// Riveted steel plates under a painted rim.
constexpr Finish FACTORY = {
    hex(0xE8D7A0), hex(0xC9A040), hex(0xB08830), hex(0x5C4620), hex(0x54401C), 3, 0,
    hex(0x2A2F36),
    {hex(0x5A6470), hex(0x545E6A), hex(0x5F6975)}, 0, 0,
    hex(0x98A2AD), hex(0x6C7783), hex(0x2A2F36),
    {}, {}, 0,
    hex(0x262A31), hex(0x404852),
    hex(0x202329), hex(0x363C45),
    {}, {}, 0,
    {}, 0,
    5, 51,
};

// Dark basalt under a scorched crust with embers, glowing cracks, undersides lit from the
// lava below.
constexpr Finish VOLCANO = {
    hex(0x9A6C5E), hex(0x4E3833), hex(0x352624), hex(0x281C1B), hex(0x2E201E), 3, 2,
    hex(0x221817),
    {hex(0x4C3531), hex(0x43302C), hex(0x553B35)}, 3, 5,
    hex(0x6E6478), hex(0x3E3246), hex(0x1E1824),
    hex(0xA8401F), hex(0x66382B), 7,
    hex(0x2C1D1B), hex(0x43302B),
    hex(0xA84C2C), hex(0x6E382A),
    {}, {}, 0,
    hex(0xC8562A), 14,
    10, 77,
};

constexpr Rgb MOSSLIGHT = hex(0x9CC46A), MOSS = hex(0x6E9E4C), MOSSDEEP = hex(0x527A3A);
constexpr Rgb CRYSTALLIGHT = hex(0xB8F4F6), CRYSTAL = hex(0x5CC8D8), CRYSTALDARK = hex(0x3A7E9A);
constexpr Rgb EMBER = hex(0xFF8A34), EMBERHOT = hex(0xFFC060);
constexpr Rgb CRACKHOT = hex(0xF07A30);
constexpr Rgb FLOWERS[2] = {hex(0xF6E27A), hex(0xF2A6C8)};

const Finish& finishOf(StageSetting s) {
    switch (s) {
    case StageSetting::caves: return CAVES;
    case StageSetting::factory: return FACTORY;
    case StageSetting::volcano: return VOLCANO;
    case StageSetting::meadow: break;
    }
    return MEADOW;
}

// How far a pixel of ground is from open space, in raster pixels, capped: rows below the
// open pixel above it (1 on the surface), rows above the open pixel below it, columns from
// the nearer open side, and steps to the nearest open pixel any way. Ground that reaches
// the seam goes on across it, as does ground at the raster's left and right ends, so
// neither gets an edge there.
constexpr int RUNCAP = 255;
constexpr int SEAMRUN = 20;   // two cells: the seam is no surface, but not deep either
constexpr int DEEPROWS = 40;  // four cells from open space, the body is at its darkest

// A pixel of ground, with its place in the world so that the finish stays put on the stage
// however the raster is cut.
struct Spot {
    int64_t wx, wy;
    int up, down, side, depth;
    int rows;         // how deep the lit edge is at this column
    uint32_t column;  // a hash of the world column
    int wobble;       // the strata's sway at this column, -2..2
};

constexpr int STONESHIFT = 3;                    // one stone at most in a cell of 8 x 8
constexpr int CRACKSHIFTX = 4, CRACKSHIFTY = 3;  // one crack at most in a cell of 16 x 8
constexpr int PLATEW = 20, PLATEH = 10;          // two cells by one, rows offset by a cell

// A stone (or in the caves now and then a crystal) when one lies on this pixel.
bool stoneAt(const Finish& f, StageSetting s, const Spot& p, Rgb& out) {
    constexpr int CELL = 1 << STONESHIFT;
    uint32_t h = hash((p.wx >> STONESHIFT) * 2 + 1, p.wy >> STONESHIFT);
    if (h % 5 != 0) return false;
    // Two to four pixels wide, two or three high, the corners of the larger ones rounded off.
    int w = 2 + int(h >> 4) % 3, hgt = 2 + int(h >> 6 & 1);
    int x0 = 1 + int(h >> 8) % (CELL - w - 1), y0 = 1 + int(h >> 12) % (CELL - hgt - 1);
    int lx = int(p.wx & (CELL - 1)) - x0, ly = int(p.wy & (CELL - 1)) - y0;
    if (lx < 0 || lx >= w || ly < 0 || ly >= hgt) return false;
    bool edgeX = lx == 0 || lx == w - 1, edgeY = ly == 0 || ly == hgt - 1;
    if (w > 2 && hgt > 2 && edgeX && edgeY) return false;
    bool crystal = s == StageSetting::caves && (h >> 16 & 15) == 0;
    Rgb light = crystal ? CRYSTALLIGHT : f.stoneLight, mid = crystal ? CRYSTAL : f.stone,
        dark = crystal ? CRYSTALDARK : f.stoneDark;
    if (ly == hgt - 1) out = lx == 0 && w > 2 ? mid : dark;  // shaded below
    else if (ly == 0) out = lx < w - 1 ? light : mid;        // lit from above
    else out = lx == 0 ? light : mid;
    return true;
}

// A short crack running down at a slant, with a lit lip on its right; in the volcano some
// glow.
bool crackAt(const Finish& f, StageSetting s, const Spot& p, Rgb& out) {
    uint32_t h = hash((p.wx >> CRACKSHIFTX) * 3 + 2, p.wy >> CRACKSHIFTY);
    if ((h & f.crackMask) != 0) return false;
    int x0 = 5 + int(h >> 4 & 3), y0 = 1 + int(h >> 8 & 1), len = 4 + int(h >> 12 & 1);
    int dir = (h >> 16 & 1) ? 1 : -1;
    int ly = int(p.wy & ((1 << CRACKSHIFTY) - 1)) - y0;
    if (ly < 0 || ly >= len) return false;
    int at = x0 + dir * (ly / 2), lx = int(p.wx & ((1 << CRACKSHIFTX) - 1));
    bool hot = s == StageSetting::volcano && (h >> 20) % 3 == 0 && ly > 0 && ly < len - 1;
    if (lx == at) out = hot ? CRACKHOT : f.crack;
    else if (lx == at + 1) out = f.crackLight;
    else return false;
    return true;
}

// A steel plate with a bevel, seams and rivets at its corners; now and then a vent. The
// plates line up with the stage's cells.
Rgb plateAt(const Finish& f, const Spot& p) {
    int64_t row = floorDiv(p.wy, PLATEH);
    int64_t shifted = p.wx + ((row & 1) ? PLATEW / 2 : 0);
    int64_t col = floorDiv(shifted, PLATEW);
    int lx = int(shifted - col * PLATEW), ly = int(p.wy - row * PLATEH);
    if (lx == 0 || ly == 0) return f.underEdge;  // the seam between plates
    bool rivetX = lx == 2 || lx == PLATEW - 3, rivetY = ly == 2 || ly == PLATEH - 3;
    if (rivetX && rivetY) return f.stoneLight;
    if ((lx == 3 || lx == PLATEW - 2) && (ly == 3 || ly == PLATEH - 2)) return f.stoneDark;
    if (ly == 1 || lx == 1) return f.stone;  // the bevel, lit from the upper left
    if (ly == PLATEH - 1 || lx == PLATEW - 1) return f.sideInner;
    uint32_t h = hash(col * 5 + 3, row);
    if (h % 13 == 0 && lx >= 5 && lx <= PLATEW - 6 && (ly == 4 || ly == 6)) return f.stoneDark;
    return f.strata[h % 3];
}

// The lit edge along the top surface.
Rgb edgeAt(const Finish& f, StageSetting s, const Spot& p, uint32_t grain) {
    if (s == StageSetting::caves) {
        // Moss lies in patches of about a cell, its edges ragged.
        if (hash((p.wx + int64_t(p.column & 3)) >> 3, int64_t(7)) % 3 == 0) {
            if (p.side == 1) return MOSSDEEP;
            return p.up == 1 ? MOSSLIGHT : p.up == p.rows ? MOSSDEEP : MOSS;
        }
    }
    if (p.side == 1) return f.edgeRim;
    if (p.up == 1) return f.edge1;
    if (s == StageSetting::volcano && p.up > 1 && (grain >> 20 & 31) == 0)
        return (grain >> 24 & 1) ? EMBERHOT : EMBER;
    if (p.up == p.rows) return f.edgeDeep;
    return p.up == 2 ? f.edge2 : f.edge3;
}

// The body under the edge: strata (or plates), stones and cracks, with grain; `deep` says
// whether it darkens with depth.
Rgb bodyAt(const Finish& f, StageSetting s, const Spot& p, uint32_t grain, bool& deep) {
    deep = false;
    bool inside = p.side > 2 && p.down > 2 && p.up > p.rows + 2;
    Rgb c;
    if (s == StageSetting::factory) {
        c = plateAt(f, p);
    } else if (inside && f.crackMask && crackAt(f, s, p, c)) {
        return c;
    } else if (inside && stoneAt(f, s, p, c)) {
        return c;
    } else {
        int64_t y = p.wy + p.wobble;
        int64_t band = y >> f.strataShift;
        int64_t lens = f.lensShift ? (p.wx + (band & 7) * 7) >> f.lensShift : 0;
        uint32_t bh = hash(band, lens * 13 + 11);
        c = f.strata[bh % 3];
        // A darker line where some bands begin.
        if ((y & ((int64_t(1) << f.strataShift) - 1)) == 0 && (bh >> 4 & 1)) c = {c.r * 7 / 8, c.g * 7 / 8, c.b * 7 / 8};
    }
    // Grain, and a darker speck now and then.
    int n = ((int(grain & 0xFF) - 128) * f.grain >> 7) - (((grain >> 8) & 0x3F) == 0 ? 18 : 0);
    deep = true;
    return {c.r + n, c.g + n, c.b + n};
}

// The colour of a pixel of ground; `deep` says whether it darkens with depth, `edge`
// whether it is the lit edge (which the glow darkens less).
Rgb earthAt(const Finish& f, StageSetting s, const Spot& p, uint32_t grain, bool& deep, bool& edge) {
    deep = edge = false;
    if (p.up <= p.rows) {
        edge = true;
        return edgeAt(f, s, p, grain);
    }
    if (p.up == p.rows + 1) return p.side == 1 ? f.side : f.underEdge;
    if (p.down == 1) return f.under;
    if (p.side == 1) return f.side;
    if (p.down == 2) return f.underInner;
    if (p.side == 2) return f.sideInner;
    return bodyAt(f, s, p, grain, deep);
}

// Packs a colour darkened by `shade` (in 256ths) with an opacity of 0..255.
uint32_t pack(Rgb c, int shade, uint32_t alpha) {
    auto ch = [&](int v) { return static_cast<uint32_t>(std::clamp((v * shade + 128) >> 8, 0, 255)); };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | alpha;
}

// 0..1 to 0..`scale`, rounded; the values here are never negative.
int scaled(double v, int scale) { return static_cast<int>(std::min(1.0, v) * scale + 0.5); }

}  // namespace

std::unique_ptr<Raster> makeBackdrop(const Node& blockLayer, double left, bool top, StageSetting setting) {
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
    std::vector<int>().swap(whole);  // its memory goes back before the glow takes as much again

    std::vector<float> glow = cover;
    boxBlur(glow, w, h, BACKDROPGLOW);

    // How far each pixel of ground lies from open space (see RUNCAP); a pixel at least half
    // covered counts as ground. The steps to open space any way are counted in two sweeps,
    // down and to the right with the runs down from the surface, then back up and to the
    // left with the runs up from the undersides.
    std::vector<uint8_t> up(std::size_t(w) * h), down(up.size()), side(up.size()), depth(up.size());
    auto solid = [&](std::size_t i) { return cover[i] >= 0.5f; };
    auto step = [](int prev) { return static_cast<uint8_t>(std::min(prev + 1, RUNCAP)); };
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            std::size_t i = std::size_t(py) * w + px;
            if (!solid(i)) continue;
            int above = py > 0 ? up[i - w] : top ? 0 : SEAMRUN - 1;
            int near = py > 0 ? depth[i - w] : top ? 0 : SEAMRUN - 1;
            if (px > 0) near = std::min<int>(near, depth[i - 1]);
            up[i] = step(above);
            depth[i] = step(std::min(near, DEEPROWS));
        }
    }
    for (int py = h - 1; py >= 0; --py) {
        for (int px = w - 1; px >= 0; --px) {
            std::size_t i = std::size_t(py) * w + px;
            if (!solid(i)) continue;
            int below = py < h - 1 ? down[i + w] : top ? SEAMRUN - 1 : 0;
            int near = py < h - 1 ? depth[i + w] : top ? SEAMRUN - 1 : 0;
            if (px < w - 1) near = std::min<int>(near, depth[i + 1]);
            down[i] = step(below);
            depth[i] = std::min(depth[i], step(near));
        }
    }
    for (int py = 0; py < h; ++py) {
        std::size_t row = std::size_t(py) * w;
        int run = RUNCAP;
        for (int px = 0; px < w; ++px) side[row + px] = static_cast<uint8_t>(run = solid(row + px) ? std::min(run + 1, RUNCAP) : 0);
        run = RUNCAP;
        for (int px = w - 1; px >= 0; --px) {
            run = solid(row + px) ? std::min(run + 1, RUNCAP) : 0;
            side[row + px] = static_cast<uint8_t>(std::min<int>(side[row + px], run));
        }
    }

    // Where the raster lies in the world, in raster pixels.
    auto toInt = [](double v) { return static_cast<int>(std::clamp(std::floor(v), double(INT_MIN), double(INT_MAX))); };
    int64_t ox = toInt(left / BACKDROPSCALE), oy = toInt(-dy / BACKDROPSCALE);
    // What each world column carries: a hash for the edge's depth, the strata's slow sway,
    // and how tall the growth above a surface and how long what hangs under an underside.
    const Finish& f = finishOf(setting);
    std::vector<uint32_t> column(w);
    std::vector<int> wobble(w), rows(w), tuft(w), hang(w);
    for (int px = 0; px < w; ++px) {
        int64_t wx = px + ox, chunk = floorDiv(wx, 16);
        int at = int(wx - chunk * 16);
        int v0 = int(hash(chunk, int64_t(5)) % 5) - 2, v1 = int(hash(chunk + 1, int64_t(5)) % 5) - 2;
        wobble[px] = (v0 * (16 - at) + v1 * at) / 16;
        uint32_t c = column[px] = hash(wx, int64_t(3));
        rows[px] = f.edgeRows + (f.edgeJitter ? int(c % uint32_t(f.edgeJitter + 1)) : 0);
        if (setting == StageSetting::caves) rows[px] += 1;  // moss and lit rock alike run a row deeper
        if (f.tuftEvery && c % uint32_t(f.tuftEvery) == 0) tuft[px] = 1 + int(c >> 8 & 1);
        if (!f.hangEvery) continue;
        if (setting == StageSetting::caves) {
            // Stalactites two pixels wide, the right one shorter, so each comes to a point.
            int64_t pair = floorDiv(wx, 2);
            uint32_t ph = hash(pair, int64_t(9));
            if (ph % uint32_t(f.hangEvery) == 0) hang[px] = 2 + int(ph >> 8) % 3 - int(wx - pair * 2);
        } else if (c % uint32_t(f.hangEvery) == 0) {
            hang[px] = 1 + int(c >> 16) % 3;
        }
    }

    // How much the body is darkened at each depth, in 256ths.
    int deepest[RUNCAP + 1];
    for (int d = 0; d <= RUNCAP; ++d) deepest[d] = 256 - f.deepShade * std::min(d, DEEPROWS) / DEEPROWS;

    auto raster = std::make_unique<Raster>();
    raster->width = w;
    raster->height = h;
    raster->pixels.resize(std::size_t(w) * h);
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            std::size_t i = std::size_t(py) * w + px;
            double a = cover[i], g = std::min(1.0f, glow[i]);
            // The black glow outside the blocks and the earth over it. The ground under both
            // is left clear, so the background shows where there is no earth.
            double coverage = a + g * (1 - a);
            if (coverage <= 0) {
                raster->pixels[i] = 0;
                continue;
            }
            uint32_t col = column[px];
            if (!up[i]) {
                // Open space: tufts grow on the surface below, roots and drips hang from the
                // underside above; elsewhere the glow, over any sliver of earth.
                Rgb grown;
                bool drawn = false;
                if (int tall = tuft[px]) {
                    for (int k = 1; k <= tall && py + k < h; ++k) {
                        std::size_t j = i + std::size_t(k) * w;
                        if (!up[j]) continue;
                        if (up[j] == 1 && side[j] > 1) {
                            drawn = true;
                            grown = k < tall ? f.tuft : tall == 2 && (col >> 9 & 7) == 0 ? FLOWERS[col >> 12 & 1] : f.tuftTip;
                        }
                        break;
                    }
                }
                if (int len = hang[px]; !drawn && len) {
                    for (int k = 1; k <= len && py - k >= 0; ++k) {
                        std::size_t j = i - std::size_t(k) * w;
                        if (!up[j]) continue;
                        if (down[j] == 1 && side[j] > 1) drawn = true, grown = f.hang;
                        break;
                    }
                }
                if (drawn) {
                    raster->pixels[i] = pack(grown, 256, 0xFF);
                    continue;
                }
                raster->pixels[i] = pack(f.side, scaled(a / coverage, 256), 0) | uint32_t(scaled(coverage, 255));
                continue;
            }
            Spot p{px + ox, py + oy, up[i], down[i], side[i], depth[i], rows[px], col, wobble[px]};
            uint32_t grain = hash(static_cast<uint32_t>(p.wx), static_cast<uint32_t>(p.wy));
            bool deep, edge;
            Rgb c = earthAt(f, setting, p, grain, deep, edge);
            // The earth darkens deep inside, and a little toward its rims, where the blurred
            // coverage falls off; the lit edge less so.
            int shade = scaled((edge ? 0.85 + 0.15 * g : 0.7 + 0.3 * g) * a / coverage, 256);
            if (deep) shade = shade * deepest[p.depth] >> 8;
            raster->pixels[i] = pack(c, shade, uint32_t(scaled(coverage, 255)));
        }
    }
    raster->smoothing = false;
    raster->scaleX = raster->scaleY = BACKDROPSCALE;
    raster->x = left;
    raster->y = top ? -H : 0;
    return raster;
}

}  // namespace halvo
