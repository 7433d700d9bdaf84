// Painters of the effects' sprites and of the canvas's background and cover.

#include <cmath>
#include <numbers>

#include "draw_kit.h"

namespace halvo::bake {

namespace {

constexpr double PI = std::numbers::pi;

void spark(cairo_t* cr, const SpriteDef&) {
    glow(cr, 8, 8, 8, hex(0xFFD866, 0.6));
    // A four-pointed star, white hot at the middle.
    cairo_move_to(cr, 8, 0.6);
    for (int i = 0; i < 4; ++i) {
        double a = -PI / 2 + i * PI / 2;
        double next = a + PI / 2, mid = a + PI / 4;
        cairo_line_to(cr, 8 + std::cos(mid) * 1.8, 8 + std::sin(mid) * 1.8);
        cairo_line_to(cr, 8 + std::cos(next) * 7.4, 8 + std::sin(next) * 7.4);
    }
    cairo_close_path(cr);
    source(cr, radial(8, 8, 0, 7.4, {{0, hex(0xFFFFFF)}, {0.4, hex(0xFFF3A8)}, {1, hex(0xFFA21F)}}));
    cairo_fill(cr);
}

void smoke(cairo_t* cr, const SpriteDef&) {
    struct Puff {
        double x, y, r;
    };
    for (Puff p : {Puff{20, 22, 15}, Puff{12, 17, 9}, Puff{27, 15, 10}, Puff{19, 11, 8}}) {
        source(cr, radial(p.x, p.y, 0, p.r, {{0, hex(0xA8AEB8, 0.55)}, {0.6, hex(0x8F96A2, 0.35)},
                                                        {1, hex(0x8F96A2, 0)}}));
        circle(cr, p.x, p.y, p.r);
        cairo_fill(cr);
    }
}

void lavaDrop(cairo_t* cr, const SpriteDef&) {
    glow(cr, 4, 6, 4, hex(0xFF9A3A, 0.5));
    cairo_move_to(cr, 4, 1);
    cairo_curve_to(cr, 5, 3.5, 6.6, 5, 6.6, 6.6);
    cairo_arc(cr, 4, 6.6, 2.6, 0, PI);
    cairo_curve_to(cr, 1.4, 5, 3, 3.5, 4, 1);
    cairo_close_path(cr);
    source(cr, radial(3.6, 6, 0.2, 3.2, {{0, hex(0xFFF2B0)}, {0.5, hex(0xFFA531)}, {1, hex(0xE2461C)}}));
    cairo_fill(cr);
}

void dot(cairo_t* cr, Rgba core, Rgba edge) {
    source(cr, radial(4, 4, 0, 4, {{0, core}, {0.35, withAlpha(edge, 0.85)}, {1, withAlpha(edge, 0)}}));
    circle(cr, 4, 4, 4);
    cairo_fill(cr);
}

void sky(cairo_t* cr, const SpriteDef& d) {
    cairo_rectangle(cr, 0, 0, d.width, d.height);
    source(cr, linear(0, 0, 0, d.height, {{0, hex(0x3C6CB4)}, {0.45, hex(0x6FA6DC)},
                                                     {0.8, hex(0xA9D6E8)}, {1, hex(0xCFEBE2)}}));
    cairo_fill(cr);
}

void skyLight(cairo_t* cr, const SpriteDef&) {
    source(cr, radial(64, 64, 0, 64, {{0, hex(0xFFF8E0, 0.9)}, {0.15, hex(0xFFF3D0, 0.6)},
                                                 {0.5, hex(0xFFFFFF, 0.15)}, {1, hex(0xFFFFFF, 0)}}));
    circle(cr, 64, 64, 64);
    cairo_fill(cr);
}

void cloud(cairo_t* cr, const SpriteDef&) {
    auto shape = [&] {
        cairo_new_path(cr);
        circle(cr, 38, 27, 16);
        circle(cr, 62, 20, 19);
        circle(cr, 86, 28, 14);
        roundRect(cr, 14, 26, 92, 18, 9);
    };
    shape();
    source(cr, linear(0, 0, 0, 46, {{0, hex(0xFFFFFF)}, {0.7, hex(0xF1F6FC)}, {1, hex(0xCAD9EC)}}));
    cairo_fill(cr);
}

void hill(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 0, 64);
    cairo_curve_to(cr, 30, 52, 60, 20, 100, 18);
    cairo_curve_to(cr, 140, 16, 160, 40, 190, 38);
    cairo_curve_to(cr, 220, 36, 240, 52, 256, 64);
    cairo_close_path(cr);
    source(cr, linear(0, 16, 0, 64, {{0, hex(0x5E93B8)}, {1, hex(0x7FB4C6, 0.4)}}));
    cairo_fill(cr);
}

void seam(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 16, 24);
    source(cr, linear(0, 0, 0, 24, {{0, hex(0xFFFFFF, 0)}, {0.5, hex(0xFFFFFF, 0.35)},
                                               {1, hex(0xFFFFFF, 0)}}));
    cairo_fill(cr);
}

constexpr Rgba VIGNETTE = hex(0x0B1122, 0.5);

void coverEdge(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 8, 40);
    source(cr, linear(0, 0, 0, 40, {{0, VIGNETTE}, {0.35, withAlpha(VIGNETTE, 0.22)},
                                               {1, withAlpha(VIGNETTE, 0)}}));
    cairo_fill(cr);
}

// Where two edges meet, the same two fades laid over each other, so the corner joins both.
void coverCorner(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 40, 40);
    source(cr, linear(0, 0, 0, 40, {{0, VIGNETTE}, {0.35, withAlpha(VIGNETTE, 0.22)},
                                               {1, withAlpha(VIGNETTE, 0)}}));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 0, 40, 40);
    source(cr, linear(0, 0, 40, 0, {{0, VIGNETTE}, {0.35, withAlpha(VIGNETTE, 0.22)},
                                               {1, withAlpha(VIGNETTE, 0)}}));
    cairo_fill(cr);
}

}  // namespace

void effectPainters(PainterTable& t) {
    t["spark"] = spark;
    t["smoke"] = smoke;
    t["lava_drop"] = lavaDrop;
    t["particle"] = [](cairo_t* cr, const SpriteDef&) { dot(cr, hex(0xFFFFFF), hex(0x8AF4FF)); };
    t["gate_particle"] = [](cairo_t* cr, const SpriteDef&) { dot(cr, hex(0xFFFFF0), hex(0xFFE08A)); };
    t["bg_sky"] = sky;
    t["bg_light"] = skyLight;
    t["bg_cloud"] = cloud;
    t["bg_hill"] = hill;
    t["bg_seam"] = seam;
    t["cover_edge"] = coverEdge;
    t["cover_corner"] = coverCorner;
}

}  // namespace halvo::bake
