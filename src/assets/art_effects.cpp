// Looks of the effects (sparks, smoke, lava drops, the glowing particles of tubes and of the
// gate), and of the canvas's background and the cover over its edges.

#include "assets/art_kit.h"

namespace halvo::art {

namespace {

constexpr double CANVASW = 1024, CANVASH = 912;

// A soft sky behind everything, lit from the upper right, with a few far clouds and hills,
// and a faint band of light along the seam between the halves (canvas y 480). All of it
// stays inside the canvas, so nothing shows in the margins of a wider window.
void bgBox(int, Parts& out) {
    add(out, "bg_sky", 0, 0, CANVASW / 16, CANVASH / 228);
    add(out, "bg_light", 760, 230, 3.5, 3.5, 0, 0.55);
    struct Cloud {
        double x, y, scale, alpha;
    };
    constexpr Cloud clouds[] = {{150, 120, 1.3, 0.45}, {520, 64, 0.9, 0.35}, {880, 280, 1.5, 0.3},
                                {330, 340, 0.8, 0.25}, {700, 620, 1.1, 0.18}, {110, 700, 0.9, 0.15}};
    for (const Cloud& c : clouds) add(out, "bg_cloud", c.x, c.y, c.scale, c.scale, 0, c.alpha);
    add(out, "bg_hill", 250, CANVASH, 1.95, 1.8, 0, 0.35);
    add(out, "bg_hill", 760, CANVASH, 2.05, 1.4, 0, 0.3);
    add(out, "bg_seam", 0, 480, CANVASW / 16, 1, 0, 0.6);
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
