// Looks of the effects (sparks, smoke, lava drops, the glowing particles of tubes and of the
// gate), and of the canvas's background and the cover over its edges.

#include "assets/art_kit.h"

namespace halvo::art {

namespace {

constexpr double CANVASW = 1024, CANVASH = 912;

// The background of each stage setting, behind everything. All of it stays inside the
// canvas, so nothing shows in the margins of a wider window; each ends with a faint band of
// light along the seam between the halves (canvas y 480).
constexpr double SEAMY = 480;
constexpr double HALF = 2;  // the settings' sprites are drawn at half their size on screen

// Frame 1, the meadow (and the select screen): a soft day sky lit from the upper right,
// a few far clouds, green hills.
void meadow(Parts& out) {
    add(out, "bg_sky", 0, 0, CANVASW / 16, CANVASH / 228);
    add(out, "bg_light", 760, 230, 3.5, 3.5, 0, 0.55);
    struct Cloud {
        double x, y, scale, alpha;
    };
    constexpr Cloud clouds[] = {{150, 120, 1.3, 0.45}, {520, 64, 0.9, 0.35}, {880, 280, 1.5, 0.3},
                                {330, 340, 0.8, 0.25}, {700, 620, 1.1, 0.18}, {110, 700, 0.9, 0.15}};
    for (const Cloud& c : clouds) add(out, "bg_cloud", c.x, c.y, c.scale, c.scale, 0, c.alpha);
    add(out, "bg_hill", 560, CANVASH, -2.6, 1.25, 0, 0.2);  // far, mirrored
    add(out, "bg_hill", 250, CANVASH, 1.95, 1.8, 0, 0.35);
    add(out, "bg_hill", 760, CANVASH, 2.05, 1.4, 0, 0.3);
    add(out, "bg_seam", 0, SEAMY, CANVASW / 16, 1, 0, 0.6);
}

// Frame 2, the caves: a dark wall of boulders, stalactites overhead and stalagmites below,
// a faint shaft of daylight from a crack in the roof, a few glowing crystals.
void caves(Parts& out) {
    add(out, "bg_cave", 0, 0, CANVASW / 8, CANVASH / 114);
    // Pillars standing far back, and piles of boulders on the floor.
    for (auto [x, alpha] : {std::pair{120.0, 0.7}, std::pair{600.0, 0.55}, std::pair{905.0, 0.65}})
        add(out, "bg_pillar", x, 0, HALF, CANVASH / 228, 0, alpha);
    struct Pile {
        double x, scale, alpha;
    };
    constexpr Pile piles[] = {{200, 2.2, 0.8}, {470, -1.8, 0.7}, {760, 2.6, 0.75}, {955, -1.3, 0.7}};
    for (const Pile& p : piles) add(out, "bg_rocks", p.x, CANVASH, p.scale, std::abs(p.scale), 0, p.alpha);
    constexpr uint32_t DAYLIGHT = 0xC8ECFFFF;
    add(out, "bg_shaft", 700, 14, 3.4, 6.2, 14, 0.16, DAYLIGHT);
    add(out, "bg_light", 700, 40, 1.6, 0.6, 0, 0.4, DAYLIGHT);
    // Crystals on the floor and on a pile.
    struct Gem {
        double x, y, scale, rotation, alpha;
    };
    constexpr Gem gems[] = {{320, CANVASH, 1.4, 0, 0.55}, {575, CANVASH, 1.1, 0, 0.5}, {775, 800, 1.6, -10, 0.55}};
    for (const Gem& g : gems) add(out, "bg_crystal", g.x, g.y, g.scale, g.scale, g.rotation, g.alpha);
    for (int i = 0; i < 4; ++i) {
        bool mirror = i % 2 == 1;
        double x = i * CANVASW / 4 + (mirror ? CANVASW / 4 : 0), sx = CANVASW / 4 / 128;
        add(out, "bg_stalactites", x, 0, mirror ? -sx : sx, HALF, 0, 0.95);
        add(out, "bg_stalactites", x + (mirror ? -CANVASW / 4 : CANVASW / 4), CANVASH, mirror ? -sx : sx, 1.4, 180, 0.7);
    }
    add(out, "bg_seam", 0, SEAMY, CANVASW / 16, 1, 0, 0.3);
}

// Frame 3, the factory: a dim hall with lit windows and their light falling in, girders
// overhead and standing, pipes along the wall, machinery in the dark.
void factory(Parts& out) {
    add(out, "bg_hall", 0, 0, CANVASW / 8, CANVASH / 114);
    constexpr uint32_t LAMPLIGHT = 0xD8ECF8FF;
    for (double x : {190.0, 512.0, 834.0}) {
        add(out, "bg_shaft", x + 30, 180, 3.2, 4.4, 20, 0.1, LAMPLIGHT);
        add(out, "bg_window", x, 70, HALF, HALF, 0, 0.5);
    }
    add(out, "bg_gear", 150, 800, 3, 3, 0, 0.3);
    add(out, "bg_gear", 245, 720, 1.8, 1.8, 15, 0.25);
    add(out, "bg_gear", 900, 790, 2.4, 2.4, 8, 0.25);
    // Columns of truss, then the one along the roof.
    constexpr int COLUMNTILES = 5;
    constexpr double TOP = 40, TILE = (CANVASH - TOP) / COLUMNTILES;
    for (double x : {356.0, 690.0})
        for (int i = 0; i < COLUMNTILES; ++i) add(out, "bg_girder", x, TOP + i * TILE, TILE / 96, HALF, 90, 0.8);
    constexpr int ROOFTILES = 5;
    for (int i = 0; i < ROOFTILES; ++i) add(out, "bg_girder", i * CANVASW / ROOFTILES, 16, CANVASW / ROOFTILES / 96, HALF, 0, 0.9);
    // Two pipes along the wall, joined at flanges, and one rising from them.
    for (auto [y, thick] : {std::pair{640.0, 2.2}, std::pair{684.0, 1.4}}) {
        add(out, "bg_pipe", 0, y, CANVASW / 8, thick, 0, 0.8);
        for (double x = 60; x < CANVASW; x += 180) add(out, "bg_flange", x, y, 1, thick / 1.25, 0, 0.8);
    }
    add(out, "bg_pipe", 96, 160, (640 - 160) / 8.0, 1.8, 90, 0.7);
    add(out, "bg_seam", 0, SEAMY, CANVASW / 16, 1, 0, 0.35);
}

// Frame 4, the volcano: a red-orange dusk, far ridges, the cone glowing at its crater, a
// plume of smoke drifting off, embers in the air.
void volcano(Parts& out) {
    add(out, "bg_dusk", 0, 0, CANVASW / 8, CANVASH / 114);
    constexpr uint32_t FIRE = 0xFF8A3CFF;
    add(out, "bg_light", 640, 700, 3.3, 3.3, 0, 0.3, FIRE);
    struct Puff {
        double x, y, scale, alpha;
    };
    constexpr Puff clouds[] = {{200, 150, 3.2, 0.3}, {830, 110, -2.6, 0.25}, {470, 260, 2.2, 0.2}};
    for (const Puff& c : clouds) add(out, "bg_plume", c.x, c.y, c.scale, std::abs(c.scale), 0, c.alpha);
    add(out, "bg_ridge", 0, CANVASH, CANVASW / 192, 3, 0, 0.75);
    add(out, "bg_cone", 640, CANVASH, 3.6, 3.6, 0, 0.95);
    add(out, "bg_light", 640, CANVASH - 54 * 3.6, 1.5, 1.1, 0, 0.6, FIRE);
    constexpr Puff plume[] = {{650, 650, 1.5, 0.55}, {615, 570, 2.0, 0.45}, {560, 480, -2.5, 0.38},
                              {480, 390, 2.9, 0.3}, {380, 310, -3.2, 0.22}};
    for (const Puff& p : plume) add(out, "bg_plume", p.x, p.y, p.scale, std::abs(p.scale), 0, p.alpha);
    constexpr Puff embers[] = {{600, 600, 0.9, 0.8}, {700, 560, 0.7, 0.7}, {560, 520, 0.6, 0.6},
                               {760, 470, 0.8, 0.5}, {520, 420, 0.5, 0.5}, {690, 380, 0.6, 0.4},
                               {300, 520, 0.5, 0.35}, {880, 600, 0.6, 0.4}, {160, 640, 0.5, 0.3}};
    for (const Puff& e : embers) add(out, "particle", e.x, e.y, e.scale, e.scale, 0, e.alpha, FIRE);
    add(out, "bg_seam", 0, SEAMY, CANVASW / 16, 1, 0, 0.3);
}

void bgBox(int f, Parts& out) {
    switch (f) {
    case 2: caves(out); break;
    case 3: factory(out); break;
    case 4: volcano(out); break;
    default: meadow(out); break;
    }
}

// A soft darkening at the canvas's edges, thin enough to leave the playfield clear.
void cover(int, Parts& out) {
    constexpr double C = 40;  // the corner's size, which is also the edges' depth
    add(out, "cover_edge", C, 0, (CANVASW - 2 * C) / 8, 1);
    add(out, "cover_edge", CANVASW, C, (CANVASH - 2 * C) / 8, 1, 90);
    add(out, "cover_edge", CANVASW - C, CANVASH, (CANVASW - 2 * C) / 8, 1, 180);
    add(out, "cover_edge", 0, CANVASH - C, (CANVASH - 2 * C) / 8, 1, 270);
    add(out, "cover_corner", 0, 0);
    add(out, "cover_corner", CANVASW, 0, 1, 1, 90);
    add(out, "cover_corner", CANVASW, CANVASH, 1, 1, 180);
    add(out, "cover_corner", 0, CANVASH, 1, 1, 270);
}

}  // namespace

void effectLooks(LookTable& t) {
    // Sparks are shown up to four times their size: their sprite is drawn twice as large.
    t.add("Spark", [](int, Parts& out) { add(out, "spark", 0, 0, 0.5, 0.5); });
    t.add("Smoke", [](int, Parts& out) { add(out, "smoke"); });
    t.add("lavaDrop", [](int, Parts& out) { add(out, "lava_drop"); });
    t.add("particle", [](int, Parts& out) { add(out, "particle"); });
    t.add("gateParticle", [](int, Parts& out) { add(out, "gate_particle"); });
    t.add("BgBox", bgBox);
    t.add("Cover", cover);
}

}  // namespace halvo::art
