// Painters of the select screen: stage boxes, round and pill buttons, the check box and the
// icons drawn on them (dark glyphs on light buttons).

#include <cmath>
#include <numbers>

#include "draw_kit.h"

namespace halvo::bake {

namespace {

constexpr double PI = std::numbers::pi;
constexpr Rgba GLYPH = hex(0x2B3048);

void strokeGlyph(cairo_t* cr, double width, Rgba c = GLYPH) {
    set(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void stageBox(cairo_t* cr, Rgba top, Rgba bottom, Rgba edge) {
    auto tile = [&] { roundRect(cr, 3, 2, 54, 48, 10); };
    softShadow(cr, tile, 2, 1.5, 0.35);
    tile();
    fillOutline(cr, linear(0, 2, 0, 50, {{0, top}, {1, bottom}}), edge, 2);
    roundRect(cr, 8, 5, 44, 12, 6);
    set(cr, hex(0xFFFFFF, 0.3));
    cairo_fill(cr);
}

void stageBoxGlow(cairo_t* cr, const SpriteDef&) {
    for (int i = 4; i >= 1; --i) {
        roundRect(cr, 6 - i, 6 - i, 60 + 2 * i, 54 + 2 * i, 12 + i);
        set(cr, hex(0xFFD45A, 0.18));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    roundRect(cr, 5, 5, 62, 56, 12);
    set(cr, hex(0xFFC23A));
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
}

void lock(cairo_t* cr, const SpriteDef&) {
    cairo_new_path(cr);
    cairo_arc(cr, 8, 7, 4.2, PI, 2 * PI);
    cairo_line_to(cr, 12.2, 9);
    cairo_move_to(cr, 3.8, 9);
    cairo_line_to(cr, 3.8, 7);
    strokeGlyph(cr, 4.2);
    cairo_arc(cr, 8, 7, 4.2, PI, 2 * PI);
    cairo_line_to(cr, 12.2, 9);
    cairo_move_to(cr, 3.8, 9);
    cairo_line_to(cr, 3.8, 7);
    strokeGlyph(cr, 1.8, hex(0xC9D1DE));
    roundRect(cr, 1.5, 8.5, 13, 8.5, 2);
    fillOutline(cr, linear(0, 8, 0, 17, {{0, hex(0xFFD56A)}, {1, hex(0xD79A16)}}), GLYPH, 1.3);
    circle(cr, 8, 12.3, 1.3);
    set(cr, GLYPH);
    cairo_fill(cr);
}

void lightButton(cairo_t* cr, const std::function<void()>& shape) {
    softShadow(cr, shape, 2, 1.5, 0.35);
    shape();
    fillOutline(cr, linear(0, 0, 0, 52, {{0, hex(0xFFFFFF)}, {1, hex(0xD5DEEC)}}), GLYPH, 2);
}

void roundButton(cairo_t* cr, const SpriteDef&) {
    lightButton(cr, [&] { circle(cr, 28, 27, 24); });
    cairo_arc(cr, 28, 27, 19.5, PI * 1.15, PI * 1.85);
    strokeGlyph(cr, 2.5, hex(0xFFFFFF, 0.9));
}

void pillButton(cairo_t* cr, const SpriteDef&) {
    lightButton(cr, [&] { roundRect(cr, 3, 3, 118, 45, 22.5); });
    roundRect(cr, 16, 6, 92, 9, 4.5);
    set(cr, hex(0xFFFFFF, 0.8));
    cairo_fill(cr);
}

void checkBox(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 2, 2, 22, 22, 5);
    fillOutline(cr, linear(0, 2, 0, 24, {{0, hex(0xFFFFFF)}, {1, hex(0xE1E7F1)}}), GLYPH, 2);
}

void music(cairo_t* cr, const SpriteDef&) {
    for (double x : {9.0, 21.0}) {
        ellipse(cr, x, 22, 3.6, 2.8);
        set(cr, GLYPH);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 12.2, 22);
    cairo_line_to(cr, 12.2, 7.5);
    cairo_line_to(cr, 24.2, 5);
    cairo_line_to(cr, 24.2, 22);
    strokeGlyph(cr, 2);
    cairo_move_to(cr, 12.2, 10.5);
    cairo_line_to(cr, 24.2, 8);
    strokeGlyph(cr, 3);
}

void sound(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 4, 11.5);
    cairo_line_to(cr, 9, 11.5);
    cairo_line_to(cr, 15, 6);
    cairo_line_to(cr, 15, 24);
    cairo_line_to(cr, 9, 18.5);
    cairo_line_to(cr, 4, 18.5);
    cairo_close_path(cr);
    set(cr, GLYPH);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    for (double r : {5.0, 9.0}) {
        cairo_new_path(cr);
        cairo_arc(cr, 15, 15, r, -PI / 4, PI / 4);
        strokeGlyph(cr, 2);
    }
}

void offSlash(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 6, 28);
    cairo_line_to(cr, 28, 6);
    strokeGlyph(cr, 6, hex(0xFFFFFF));
    cairo_move_to(cr, 6, 28);
    cairo_line_to(cr, 28, 6);
    strokeGlyph(cr, 3.4, hex(0xE8453C));
}

void reset(cairo_t* cr, const SpriteDef&) {
    cairo_new_path(cr);
    cairo_arc_negative(cr, 15, 16, 9, PI * 1.3, PI * -0.35);
    strokeGlyph(cr, 3);
    cairo_move_to(cr, 4, 5.5);
    cairo_line_to(cr, 12.5, 7);
    cairo_line_to(cr, 6.5, 13.5);
    cairo_close_path(cr);
    set(cr, GLYPH);
    cairo_fill(cr);
}

void star(cairo_t* cr, const SpriteDef&) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        double a = -PI / 2 + i * PI / 5, r = i % 2 ? 5.2 : 12.5;
        double x = 15 + std::cos(a) * r, y = 16 + std::sin(a) * r;
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    fillOutline(cr, linear(0, 3, 0, 28, {{0, hex(0xFFE58A)}, {1, hex(0xF0A915)}}), GLYPH, 1.6);
}

void pencil(cairo_t* cr, const SpriteDef&) {
    cairo_save(cr);
    cairo_translate(cr, 15, 15);
    cairo_rotate(cr, -PI / 4);
    roundRect(cr, -9, -3.5, 14, 7, 1.5);
    fillOutline(cr, hex(0xFFC23A), GLYPH, 1.6);
    cairo_rectangle(cr, -12.5, -3.5, 4, 7);
    fillOutline(cr, hex(0xFF8A9A), GLYPH, 1.6);
    cairo_move_to(cr, 5, -3.5);
    cairo_line_to(cr, 11.5, 0);
    cairo_line_to(cr, 5, 3.5);
    cairo_close_path(cr);
    fillOutline(cr, hex(0xF5DDB4), GLYPH, 1.6);
    circle(cr, 10.6, 0, 1);
    set(cr, GLYPH);
    cairo_fill(cr);
    cairo_restore(cr);
}

void globe(cairo_t* cr, const SpriteDef&) {
    circle(cr, 15, 15, 11);
    fillOutline(cr, linear(0, 4, 0, 26, {{0, hex(0x8FD8F5)}, {1, hex(0x3A8FD0)}}), GLYPH, 1.8);
    ellipse(cr, 15, 15, 4.8, 11);
    cairo_move_to(cr, 4, 15);
    cairo_line_to(cr, 26, 15);
    cairo_move_to(cr, 6, 9.5);
    cairo_line_to(cr, 24, 9.5);
    cairo_move_to(cr, 6, 20.5);
    cairo_line_to(cr, 24, 20.5);
    strokeGlyph(cr, 1.2);
}

// The stage slots: a column of numbered rows, the middle one lifted out as if being moved.
void slots(cairo_t* cr, const SpriteDef&) {
    const double rows[] = {4, 12, 20};
    for (int i = 0; i < 3; ++i) {
        double shift = i == 1 ? 3 : 0;
        roundRect(cr, 4 + shift, rows[i], 22, 6.5, 2);
        fillOutline(cr, linear(0, rows[i], 0, rows[i] + 6.5, {{0, hex(i == 1 ? 0x8FD8F5 : 0xFFFFFF)}, {1, hex(i == 1 ? 0x3A8FD0 : 0xD5DEEC)}}), GLYPH, 1.4);
        circle(cr, 8 + shift, rows[i] + 3.25, 1.3);
        set(cr, GLYPH);
        cairo_fill(cr);
    }
}

// A row of a list on a panel: a pale rounded strip a shade off the panel's paper.
void listRow(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 2, 2, 556, 36, 12);
    fillOutline(cr, linear(0, 2, 0, 38, {{0, hex(0xFFFFFF)}, {1, hex(0xE6ECF5)}}), hex(0x2B3048, 0.35), 1.5);
}

void upgrade(cairo_t* cr, const SpriteDef&) {
    for (double y : {4.0, 12.0}) {
        cairo_move_to(cr, 6, y + 9);
        cairo_line_to(cr, 15, y);
        cairo_line_to(cr, 24, y + 9);
        strokeGlyph(cr, 3.4);
    }
    cairo_move_to(cr, 15, 13);
    cairo_line_to(cr, 15, 27);
    strokeGlyph(cr, 3.4);
}

void check(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 6, 15.5);
    cairo_line_to(cr, 12.5, 22);
    cairo_line_to(cr, 24.5, 8);
    strokeGlyph(cr, 6, GLYPH);
    cairo_move_to(cr, 6, 15.5);
    cairo_line_to(cr, 12.5, 22);
    cairo_line_to(cr, 24.5, 8);
    strokeGlyph(cr, 3.2, hex(0x3BC25A));
}

void cross(cairo_t* cr, const SpriteDef&) {
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, 8, 8);
        cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 8);
        cairo_line_to(cr, 8, 22);
        strokeGlyph(cr, pass == 0 ? 6 : 3.2, pass == 0 ? GLYPH : hex(0xE8453C));
    }
}

// The keyboard's focus on a stage box: a white ring with a dark rim, clear on sky and on the
// gold ring of the next stage alike.
void focusRing(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 4, 4, 72, 66, 15);
    set(cr, hex(0x1E3D6B, 0.55));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    roundRect(cr, 4, 4, 72, 66, 15);
    set(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 3.2);
    cairo_stroke(cr);
}

// Two upright bars: the pause panel's mark.
void pause(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 7, 5, 6, 20, 2);
    roundRect(cr, 17, 5, 6, 20, 2);
    set(cr, GLYPH);
    cairo_fill(cr);
}

// A rounded triangle pointing right: go on.
void resume(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 9, 6);
    cairo_line_to(cr, 24, 15);
    cairo_line_to(cr, 9, 24);
    cairo_close_path(cr);
    set(cr, GLYPH);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

void back(cairo_t* cr, const SpriteDef&) {
    cairo_save(cr);
    cairo_translate(cr, 15, 15);
    cairo_scale(cr, -1, 1);
    arrowPath(cr, 0, 0, 18, 5, 8.5);
    cairo_restore(cr);
    set(cr, GLYPH);
    cairo_fill(cr);
}

// The title: the game's name in chunky rounded letters, outlined, lit from above, and cut
// along its middle into a top and a bottom half set a little apart sideways, with the seam's
// light between them, as the stage is.
namespace logo {
constexpr double STROKE = 11, RIM = 2.6;  // the letters' weight and their outline
constexpr double LEFT = 12, TOP = 10, CAP = 44;  // the first letter's skeleton, and its height
constexpr double SEAM = TOP + 24;  // the cut, just below the middle, clear of the crossbars
constexpr double SHIFT = 2.6, GAP = 1.6;  // each half's offset sideways, and the cut's width
constexpr Rgba INK = hex(0x2B3048);

// The letters' skeletons, stroked with round ends: H, A, L, V, O.
void letters(cairo_t* cr) {
    cairo_new_path(cr);
    double x = LEFT, y = TOP, b = TOP + CAP;
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    };
    line(x, y, x, b), line(x + 24, y, x + 24, b), line(x, y + 14, x + 24, y + 14);  // H
    x += 24 + STROKE + 4;
    cairo_move_to(cr, x, b), cairo_line_to(cr, x + 13, y), cairo_line_to(cr, x + 26, b);  // A
    line(x + 5, y + 31, x + 21, y + 31);
    x += 26 + STROKE + 3;
    cairo_move_to(cr, x, y), cairo_line_to(cr, x, b), cairo_line_to(cr, x + 20, b);  // L
    x += 20 + STROKE + 2;
    cairo_move_to(cr, x, y), cairo_line_to(cr, x + 13, b), cairo_line_to(cr, x + 26, y);  // V
    x += 26 + STROKE + 4;
    ellipse(cr, x + 14, y + CAP / 2, 14, CAP / 2);  // O
}

void stroke(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The whole word, uncut: outline, a warm fill from light to deep, and a highlight along
// the tops of the strokes, kept inside them.
cairo_pattern_t* word(cairo_t* cr) {
    cairo_push_group(cr);
    letters(cr);
    set(cr, INK);
    stroke(cr, STROKE + 2 * RIM);
    cairo_push_group(cr);
    letters(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    stroke(cr, STROKE);
    cairo_pattern_t* inside = cairo_pop_group(cr);
    source(cr, linear(0, TOP - STROKE / 2, 0, TOP + CAP + STROKE / 2,
                      {{0, hex(0xFFF6C4)}, {0.45, hex(0xFFD64E)}, {1, hex(0xF08A2A)}}));
    cairo_mask(cr, inside);
    // Light along the tops of the strokes (the inside less itself lowered), and a gloss
    // over the upper half.
    cairo_push_group(cr);
    set(cr, hex(0xFFFFFF, 0.85));
    cairo_mask(cr, inside);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_translate(cr, 0, 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_mask(cr, inside);
    cairo_translate(cr, 0, -2);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    source(cr, linear(0, TOP - STROKE / 2, 0, SEAM, {{0, hex(0xFFFFFF, 0.45)}, {1, hex(0xFFFFFF, 0)}}));
    cairo_mask(cr, inside);
    // A shade along the bottoms of the strokes, for weight: the inside less itself raised.
    cairo_push_group(cr);
    set(cr, hex(0xC0501C, 0.75));
    cairo_mask(cr, inside);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_translate(cr, 0, -2.2);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_mask(cr, inside);
    cairo_translate(cr, 0, 2.2);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_pattern_destroy(inside);
    return cairo_pop_group(cr);
}

void title(cairo_t* cr, const SpriteDef& d) {
    cairo_pattern_t* w = word(cr);
    // The word's outline alone: a shadow under each half, and the faces of the cut.
    cairo_push_group(cr);
    letters(cr);
    set(cr, INK);
    stroke(cr, STROKE + 2 * RIM);
    cairo_pattern_t* silhouette = cairo_pop_group(cr);
    for (int i = 0; i < 2; ++i) {
        bool upper = i == 0;
        double dx = upper ? -SHIFT : SHIFT;
        cairo_save(cr);
        if (upper) cairo_rectangle(cr, 0, 0, d.width, SEAM - GAP / 2);
        else cairo_rectangle(cr, 0, SEAM + GAP / 2, d.width, d.height);
        cairo_clip(cr);
        cairo_translate(cr, dx, 0);
        cairo_save(cr);
        cairo_translate(cr, 0, 3);
        cairo_set_source(cr, silhouette);
        cairo_paint_with_alpha(cr, 0.3);
        cairo_restore(cr);
        cairo_set_source(cr, w);
        cairo_paint(cr);
        // The cut face, outlined like the rest.
        cairo_new_path(cr);
        cairo_rectangle(cr, -10, upper ? SEAM - GAP / 2 - RIM : SEAM + GAP / 2, d.width + 20, RIM);
        cairo_clip(cr);
        cairo_set_source(cr, silhouette);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(silhouette);
    cairo_pattern_destroy(w);
    // The seam's light through the cut, fading toward the ends.
    cairo_rectangle(cr, 0, SEAM - 2.5, d.width, 5);
    source(cr, linear(0, 0, d.width, 0, {{0, hex(0xBFF8FF, 0)}, {0.2, hex(0xBFF8FF, 0.5)}, {0.8, hex(0xBFF8FF, 0.5)},
                                          {1, hex(0xBFF8FF, 0)}}));
    cairo_pattern_t* fade = linear(0, SEAM - 2.5, 0, SEAM + 2.5, {{0, hex(0, 0)}, {0.5, hex(0, 1)}, {1, hex(0, 0)}});
    cairo_save(cr);
    cairo_clip(cr);
    cairo_mask(cr, fade);
    cairo_restore(cr);
    cairo_pattern_destroy(fade);
    cairo_rectangle(cr, 6, SEAM - 0.4, d.width - 12, 0.8);
    source(cr, linear(6, 0, d.width - 6, 0, {{0, hex(0xFFFFFF, 0)}, {0.15, hex(0xFFFFFF, 0.9)}, {0.85, hex(0xFFFFFF, 0.9)},
                                              {1, hex(0xFFFFFF, 0)}}));
    cairo_fill(cr);
}
}  // namespace logo

}  // namespace

void menuPainters(PainterTable& t) {
    t["sel_box"] = [](cairo_t* cr, const SpriteDef&) { stageBox(cr, hex(0x6FD3EE), hex(0x3486CC), hex(0x1E3D6B)); };
    t["sel_box_gold"] = [](cairo_t* cr, const SpriteDef&) { stageBox(cr, hex(0xFFE38A), hex(0xE9A11C), hex(0x7A4A08)); };
    t["sel_box_glow"] = stageBoxGlow;
    t["icon_lock"] = lock;
    t["round_button"] = roundButton;
    t["pill_button"] = pillButton;
    t["check_box"] = checkBox;
    t["icon_music"] = music;
    t["icon_sound"] = sound;
    t["icon_off_slash"] = offSlash;
    t["icon_reset"] = reset;
    t["icon_star"] = star;
    t["icon_pencil"] = pencil;
    t["icon_globe"] = globe;
    t["icon_slots"] = slots;
    t["list_row"] = listRow;
    t["icon_upgrade"] = upgrade;
    t["icon_check"] = check;
    t["icon_cross"] = cross;
    t["icon_back"] = back;
    t["sel_box_focus"] = focusRing;
    t["icon_pause"] = pause;
    t["icon_resume"] = resume;
    t["title_logo"] = logo::title;
}

}  // namespace halvo::bake
