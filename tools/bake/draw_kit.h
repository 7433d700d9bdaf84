#pragma once
// The drawing kit of the bake tool: colours of the house palette, paths, gradients and the
// soft outline that every look shares, on top of Cairo. Painters draw in a sprite's own
// units (its box is 0..width, 0..height); the tool scales them to atlas pixels.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "assets/sprites.h"

namespace halvo::bake {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an alpha.
constexpr Rgba hex(uint32_t rgb, double a = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}
Rgba mix(Rgba a, Rgba b, double t);
Rgba lighter(Rgba c, double t);  // toward white
Rgba darker(Rgba c, double t);   // toward black
Rgba withAlpha(Rgba c, double a);

// The house palette.
namespace ink {
constexpr Rgba OUTLINE = hex(0x2B3048);
constexpr Rgba WHITE = hex(0xFFFFFF);
constexpr Rgba STEEL = hex(0x9AA3B5);
constexpr Rgba TEAL = hex(0x2FB8B0);
constexpr Rgba SCREEN = hex(0x1E2A47);
constexpr Rgba CYAN = hex(0x7CF3FF);
constexpr Rgba YELLOW = hex(0xF4C531);
constexpr Rgba RED = hex(0xD9473F);
constexpr Rgba BLUE = hex(0x3E7BDA);
constexpr Rgba GREEN = hex(0x3FB457);
constexpr Rgba PURPLE = hex(0x8D5BD8);
constexpr Rgba CORAL = hex(0xFF6B5A);
}  // namespace ink

// Soft outlines are this wide, in units, everywhere.
constexpr double LINE = 1.3;

void set(cairo_t* cr, Rgba c);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double x, double y, double r);
void ellipse(cairo_t* cr, double x, double y, double rx, double ry);

// Fills the current path with `fill` (a colour or a pattern), then strokes it with the soft
// outline, and clears the path.
void fillOutline(cairo_t* cr, Rgba fill, Rgba outline = ink::OUTLINE, double width = LINE);
void fillOutline(cairo_t* cr, cairo_pattern_t* fill, Rgba outline = ink::OUTLINE,
                 double width = LINE);

// Gradients (the caller's path is kept); each returns a pattern the caller owns.
cairo_pattern_t* linear(double x0, double y0, double x1, double y1,
                        std::initializer_list<std::pair<double, Rgba>> stops);
cairo_pattern_t* radial(double x, double y, double r0, double r1,
                        std::initializer_list<std::pair<double, Rgba>> stops);

// Makes `pattern` the source and lets go of it (the context keeps it while it needs it).
void source(cairo_t* cr, cairo_pattern_t* pattern);

// A soft glow: a radial fade from `c` at the middle to nothing at radius r.
void glow(cairo_t* cr, double x, double y, double r, Rgba c);

// A shadow under a shape: the path drawn by `path` filled in dark, offset and feathered.
void softShadow(cairo_t* cr, const std::function<void()>& path, double dy, double spread,
                double alpha);

// A bold arrow pointing right, centred on (x, y), `len` long.
void arrowPath(cairo_t* cr, double x, double y, double len, double thick, double head);

// What draws one sprite, given its definition (its box is 0..width, 0..height).
using Painter = std::function<void(cairo_t*, const SpriteDef&)>;
using PainterTable = std::map<std::string, Painter, std::less<>>;

void piecePainters(PainterTable& t);
void actorPainters(PainterTable& t);
void effectPainters(PainterTable& t);
void interfacePainters(PainterTable& t);
void menuPainters(PainterTable& t);

// Every painter, by sprite name.
const PainterTable& painters();

}  // namespace halvo::bake
