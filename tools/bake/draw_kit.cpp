/*
 * Builds Cairo paths, colours and gradients for the painters, and gathers those painters into one
 * table. The shape functions only add to the current path, so a caller builds a shape first and
 * then fills or strokes it. Gradients come back as owned patterns, and source or the pattern form
 * of fillOutline uses up that ownership. Colour and line settings made here stay on the context
 * unless a function saves and restores it.
 */
#include "draw_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvo::bake {

// Blends alpha along with the colour and does not clamp t: 0.2 toward 1.0 at t = 0.25 gives 0.4.
Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Rgba lighter(Rgba c, double t) { return mix(c, {1, 1, 1, c.a}, t); }
Rgba darker(Rgba c, double t) { return mix(c, {0, 0, 0, c.a}, t); }
Rgba withAlpha(Rgba c, double a) { return {c.r, c.g, c.b, a}; }

void set(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius so opposite corners cannot overlap: a 64 by 5 box asked for radius 4 gets
    // 2.5.
    r = std::min({r, w / 2, h / 2});
    constexpr double PI = std::numbers::pi;
    // Without a new sub-path, Cairo would join the previous point to the first arc with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    // Restoring before any stroke keeps the pen round; the path keeps its stretched shape. Both
    // radii must be non-zero, since Cairo rejects a degenerate scale.
    cairo_restore(cr);
}

namespace {

void strokeOutline(cairo_t* cr, Rgba outline, double width) {
    if (width <= 0 || outline.a <= 0) {
        // The fill preserved the path, so it must be dropped here too, or it would leak into the
        // next shape.
        cairo_new_path(cr);
        return;
    }
    set(cr, outline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

}  // namespace

void fillOutline(cairo_t* cr, Rgba fill, Rgba outline, double width) {
    set(cr, fill);
    cairo_fill_preserve(cr);
    strokeOutline(cr, outline, width);
}

void fillOutline(cairo_t* cr, cairo_pattern_t* fill, Rgba outline, double width) {
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    strokeOutline(cr, outline, width);
}

cairo_pattern_t* linear(double x0, double y0, double x1, double y1,
                        std::initializer_list<std::pair<double, Rgba>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    return p;
}

cairo_pattern_t* radial(double x, double y, double r0, double r1,
                        std::initializer_list<std::pair<double, Rgba>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r0, x, y, r1);
    for (auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    return p;
}

void source(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void glow(cairo_t* cr, double x, double y, double r, Rgba c) {
    cairo_pattern_t* p = radial(x, y, 0, r,
                                {{0, c}, {0.35, withAlpha(c, c.a * 0.55)}, {1, withAlpha(c, 0)}});
    cairo_set_source(cr, p);
    circle(cr, x, y, r);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void softShadow(cairo_t* cr, const std::function<void()>& path, double dy, double spread,
                double alpha) {
    // A feathered edge from a few widening strokes, each faint, over one fill.
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    constexpr int STEPS = 5;
    // A stroke straddles its path, so half its width lies outside: spread 5 reaches 5, 4, 3, 2,
    // then 1 unit out, and the overlaps darken toward the edge. Each stroke consumes the path, so
    // the callback must rebuild it every time.
    for (int i = STEPS; i >= 1; --i) {
        path();
        cairo_set_source_rgba(cr, 0.05, 0.07, 0.15, alpha / STEPS);
        cairo_set_line_width(cr, spread * 2 * i / STEPS);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    path();
    cairo_set_source_rgba(cr, 0.05, 0.07, 0.15, alpha / STEPS);
    cairo_fill(cr);
    cairo_restore(cr);
}

void arrowPath(cairo_t* cr, double x, double y, double len, double thick, double head) {
    // With x = 0, len 18 and head 9.5, the shaft runs from -9 to -0.5 and the tip is at 9.
    double x0 = x - len / 2, x1 = x + len / 2, hx = x1 - head;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0, y - thick / 2);
    cairo_line_to(cr, hx, y - thick / 2);
    cairo_line_to(cr, hx, y - head * 0.85);
    cairo_line_to(cr, x1, y);
    cairo_line_to(cr, hx, y + head * 0.85);
    cairo_line_to(cr, hx, y + thick / 2);
    cairo_line_to(cr, x0, y + thick / 2);
    cairo_close_path(cr);
}

const PainterTable& painters() {
    // Built once, on the first call; later calls share the same table.
    static const PainterTable t = [] {
        PainterTable t;
        piecePainters(t);
        actorPainters(t);
        effectPainters(t);
        interfacePainters(t);
        menuPainters(t);
        return t;
    }();
    return t;
}

}  // namespace halvo::bake
