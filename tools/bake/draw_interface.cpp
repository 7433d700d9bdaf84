// Painters of the play interface (touch buttons, hint cards and their pictures), of the
// panels' nine-slice, and of the editor's palette, handles and block marker.

#include <cmath>
#include <numbers>

#include "draw_kit.h"

namespace halvo::bake {

namespace {

constexpr double PI = std::numbers::pi;

// A glyph in white with the soft dark outline, readable over sky, earth and glass.
void whiteGlyph(cairo_t* cr, double outline = 2.4) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set(cr, withAlpha(ink::OUTLINE, 0.85));
    cairo_set_line_width(cr, outline);
    cairo_stroke_preserve(cr);
    set(cr, ink::WHITE);
    cairo_fill(cr);
}

void touchButton(cairo_t* cr, const SpriteDef&) {
    circle(cr, 50, 50, 45);
    source(cr, radial(50, 40, 5, 50, {{0, hex(0x2E3E66, 0.5)}, {1, hex(0x141C33, 0.55)}}));
    cairo_fill(cr);
    circle(cr, 50, 50, 45);
    set(cr, hex(0xFFFFFF, 0.75));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, 50, 50, 39, PI * 1.15, PI * 1.85);
    set(cr, hex(0xFFFFFF, 0.3));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void iconArrow(cairo_t* cr, const SpriteDef&) {
    arrowPath(cr, 20, 20, 28, 9, 13);
    whiteGlyph(cr);
}

void iconJump(cairo_t* cr, const SpriteDef&) {
    // An arc up and over to the right, ending in an arrowhead.
    cairo_new_path(cr);
    cairo_arc(cr, 21, 30, 14, PI, PI * 1.72);
    cairo_arc_negative(cr, 21, 30, 6, PI * 1.72, PI);
    cairo_close_path(cr);
    double a = PI * 1.72, hx = 21 + std::cos(a) * 10, hy = 30 + std::sin(a) * 10;
    double tx = std::cos(a + PI / 2), ty = std::sin(a + PI / 2);  // along the arc
    double nx = std::cos(a), ny = std::sin(a);                    // across it
    cairo_move_to(cr, hx + nx * 9, hy + ny * 9);
    cairo_line_to(cr, hx + tx * 11, hy + ty * 11);
    cairo_line_to(cr, hx - nx * 9, hy - ny * 9);
    cairo_close_path(cr);
    whiteGlyph(cr);
}

void iconCarry(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 11, 22, 18, 14, 2.5);
    whiteGlyph(cr);
    cairo_move_to(cr, 14, 27);
    cairo_line_to(cr, 26, 27);
    set(cr, withAlpha(ink::OUTLINE, 0.6));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // Up and down, for picking up and putting down.
    cairo_save(cr);
    cairo_translate(cr, 20, 11);
    cairo_rotate(cr, -PI / 2);
    arrowPath(cr, 0, -4.5, 14, 4.5, 6.5);
    cairo_restore(cr);
    whiteGlyph(cr, 2);
    cairo_save(cr);
    cairo_translate(cr, 20, 11);
    cairo_rotate(cr, PI / 2);
    arrowPath(cr, 0, -4.5, 14, 4.5, 6.5);
    cairo_restore(cr);
    whiteGlyph(cr, 2);
}

// A hint card is see-through: the hints stay up for the whole stage and must not hide the
// ground they lie over (a hole in a floor, a tube).
void tipCard(cairo_t* cr, const SpriteDef&) {
    auto card = [&] { roundRect(cr, 4, 3, 192, 82, 16); };
    softShadow(cr, card, 2.5, 3, 0.15);
    card();
    fillOutline(cr, linear(0, 3, 0, 85, {{0, hex(0xFFFFFF, 0.5)}, {1, hex(0xE6EDF7, 0.45)}}),
                withAlpha(ink::OUTLINE, 0.4), 1.5);
}

void keycap(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1.5, 2.5, 25, 24, 5);
    fillOutline(cr, hex(0x8A95AC), ink::OUTLINE, 1.3);
    roundRect(cr, 3.5, 3, 21, 19, 4);
    cairo_pattern_t* face = linear(0, 3, 0, 22, {{0, hex(0xFFFFFF)}, {1, hex(0xDDE3EE)}});
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
}

// The robot in miniature, feet at the bottom middle, facing right.
void iconRobot(cairo_t* cr, const SpriteDef&) {
    for (double x : {7.0, 17.0}) {
        circle(cr, x, 30.5, 3.2);
        fillOutline(cr, hex(0x3A4058), ink::OUTLINE, 1);
    }
    roundRect(cr, 3.5, 16, 17, 13, 5.5);
    fillOutline(cr, linear(0, 16, 0, 29, {{0, hex(0xF4F7FB)}, {1, hex(0xC3CEDD)}}), ink::OUTLINE, 1.1);
    roundRect(cr, 12, 20, 6, 5, 1.5);
    set(cr, ink::TEAL);
    cairo_fill(cr);
    roundRect(cr, 3.5, 4.5, 17, 12, 4.5);
    fillOutline(cr, linear(0, 4, 0, 16, {{0, hex(0xF4F7FB)}, {1, hex(0xC3CEDD)}}), ink::OUTLINE, 1.1);
    roundRect(cr, 8.5, 6.5, 10.5, 8, 2.8);
    set(cr, ink::SCREEN);
    cairo_fill(cr);
    for (double x : {11.5, 16.0}) {
        ellipse(cr, x, 10.5, 1.1, 1.9);
        set(cr, ink::CYAN);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 9, 4.5);
    cairo_line_to(cr, 8, 1.8);
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    circle(cr, 8, 1.6, 1.3);
    set(cr, ink::CORAL);
    cairo_fill(cr);
}

void streaks(cairo_t* cr, const SpriteDef&) {
    for (auto [y, x0] : {std::pair{3.5, 3.0}, std::pair{7.0, 0.8}, std::pair{10.5, 4.0}}) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, 13, y);
    }
    set(cr, hex(0x6C7894, 0.8));
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void box(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1, 1, 12, 12, 1.5);
    fillOutline(cr, linear(0, 1, 0, 13, {{0, hex(0xD9A566)}, {1, hex(0xA66F34)}}), ink::OUTLINE, 1.1);
    cairo_move_to(cr, 2, 2);
    cairo_line_to(cr, 12, 12);
    cairo_move_to(cr, 12, 2);
    cairo_line_to(cr, 2, 12);
    set(cr, hex(0x7A4A1E, 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void arc(cairo_t* cr, const SpriteDef&) {
    cairo_new_path(cr);
    cairo_move_to(cr, 3, 27);
    cairo_curve_to(cr, 6, 3, 30, 1, 35, 20);
    double dashes[] = {3, 2.6};
    cairo_set_dash(cr, dashes, 2, 0);
    set(cr, hex(0x6C7894, 0.9));
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_move_to(cr, 30.5, 18);
    cairo_line_to(cr, 36, 26);
    cairo_line_to(cr, 39, 16.5);
    set(cr, hex(0x6C7894, 0.9));
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The panel's nine-slice: each piece has the same profile across its outer band (a soft
// shadow, the rim, then the fill), so the pieces join without a seam.
// Opaque: translucent pieces would show their joins where they overlap by a pixel.
constexpr Rgba PANELFILL = hex(0xF3F6FB);
constexpr Rgba PANELRIM = hex(0x2B3048, 0.8);
constexpr double INSET = 4, RADIUS = 16, RIM = 2;

void panelBand(cairo_t* cr, double length) {
    // The straight band along the top edge, `length` long.
    cairo_rectangle(cr, 0, 0, length, INSET);
    source(cr, linear(0, 0, 0, INSET, {{0, hex(0x0B1122, 0)}, {1, hex(0x0B1122, 0.18)}}));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, INSET, length, RIM);
    set(cr, PANELRIM);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, INSET + RIM, length, 24 - INSET - RIM);
    set(cr, PANELFILL);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, INSET + RIM, length, 1.2);
    set(cr, hex(0xFFFFFF, 0.9));
    cairo_fill(cr);
}

void panelCorner(cairo_t* cr, const SpriteDef&) {
    double c = INSET + RADIUS;  // the arc's centre
    // Shadow: a ring fading outward from the rim.
    cairo_pattern_t* shade = radial(c, c, RADIUS, RADIUS + INSET,
                                    {{0, hex(0x0B1122, 0.18)}, {1, hex(0x0B1122, 0)}});
    cairo_rectangle(cr, 0, 0, c, c);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The rim and the fill inside it, a quarter circle; straight beyond the arc's centre.
    cairo_move_to(cr, c, c);
    cairo_arc(cr, c, c, RADIUS, PI, 1.5 * PI);
    cairo_close_path(cr);
    set(cr, PANELRIM);
    cairo_fill(cr);
    cairo_move_to(cr, c, c);
    cairo_arc(cr, c, c, RADIUS - RIM, PI, 1.5 * PI);
    cairo_close_path(cr);
    set(cr, PANELFILL);
    cairo_fill(cr);
    cairo_arc(cr, c, c, RADIUS - RIM - 0.6, PI * 1.0, 1.5 * PI);
    set(cr, hex(0xFFFFFF, 0.9));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The strips right of and below the arc's centre.
    cairo_save(cr);
    cairo_rectangle(cr, c, 0, 24 - c, 24);
    cairo_clip(cr);
    panelBand(cr, 24);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, 0, c, 24, 24 - c);
    cairo_clip(cr);
    cairo_translate(cr, 0, 24);
    cairo_rotate(cr, -PI / 2);
    panelBand(cr, 24);
    cairo_restore(cr);
    cairo_rectangle(cr, c, c, 24 - c, 24 - c);
    set(cr, PANELFILL);
    cairo_fill(cr);
}

void panelEdge(cairo_t* cr, const SpriteDef&) { panelBand(cr, 8); }

void panelFill(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 8, 8);
    set(cr, PANELFILL);
    cairo_fill(cr);
}

void topBar(cairo_t* cr, const SpriteDef&) {
    // Inside the panel's rim: the top strip by which the palette is dragged.
    double x0 = INSET + RIM, x1 = 404 - INSET - RIM, y0 = INSET + RIM, r = RADIUS - RIM;
    cairo_new_path(cr);
    cairo_move_to(cr, x0, 22);
    cairo_arc(cr, x0 + r, y0 + r, r, PI, 1.5 * PI);
    cairo_arc(cr, x1 - r, y0 + r, r, 1.5 * PI, 2 * PI);
    cairo_line_to(cr, x1, 22);
    cairo_close_path(cr);
    source(cr, linear(0, y0, 0, 22, {{0, hex(0x9FB3D6)}, {1, hex(0x7F95BE)}}));
    cairo_fill(cr);
    // Grip dots in the middle.
    for (int i = -3; i <= 3; ++i)
        for (double y : {11.5, 16.5}) {
            circle(cr, 202 + i * 7, y, 1.3);
            set(cr, hex(0xFFFFFF, 0.75));
            cairo_fill(cr);
        }
}

void slot(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1.5, 1.5, 39, 39, 8);
    fillOutline(cr, linear(0, 1, 0, 41, {{0, hex(0xFFFFFF)}, {1, hex(0xE3E9F3)}}), hex(0xA9B5CC), 1.4);
}

void selector(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 3, 3, 42, 42, 10);
    set(cr, hex(0xFFC23A, 0.35));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    roundRect(cr, 3, 3, 42, 42, 10);
    set(cr, hex(0xFF9F1C));
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
}

void edButton(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1.5, 1.5, 77, 25, 12.5);
    fillOutline(cr, linear(0, 1, 0, 27, {{0, hex(0x5B9BF0)}, {1, hex(0x2F66C4)}}), hex(0x1D3F7A), 1.4);
    roundRect(cr, 8, 3.5, 64, 5, 2.5);
    set(cr, hex(0xFFFFFF, 0.25));
    cairo_fill(cr);
}

void iconRestart(cairo_t* cr, const SpriteDef&) {
    cairo_new_path(cr);
    cairo_arc(cr, 9, 9.5, 6, PI * 1.7, PI * 3.35);
    set(cr, ink::WHITE);
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, 11.5, 0.8);
    cairo_line_to(cr, 16.5, 4.5);
    cairo_line_to(cr, 10.8, 7.2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void iconPlay(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 5, 2.5);
    cairo_line_to(cr, 15, 9);
    cairo_line_to(cr, 5, 15.5);
    cairo_close_path(cr);
    set(cr, ink::WHITE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

// A curved arrow: back along an arc for undo, or mirrored for redo.
void iconTurn(cairo_t* cr, bool back) {
    cairo_save(cr);
    if (!back) {
        cairo_translate(cr, 18, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_new_path(cr);
    cairo_arc_negative(cr, 10, 11, 5.5, 0, PI * 1.08);
    set(cr, ink::WHITE);
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.8, 9.5);
    cairo_line_to(cr, 4.7, 4.2);
    cairo_line_to(cr, 8.6, 9.8);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}
void iconUndo(cairo_t* cr, const SpriteDef&) { iconTurn(cr, true); }
void iconRedo(cairo_t* cr, const SpriteDef&) { iconTurn(cr, false); }

// A test run: the play triangle with a small flag of the robot's colour behind it.
void iconTest(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 7, 3);
    cairo_line_to(cr, 16, 9);
    cairo_line_to(cr, 7, 15);
    cairo_close_path(cr);
    set(cr, ink::WHITE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 2.5, 16);
    cairo_line_to(cr, 2.5, 2.5);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_rectangle(cr, 2.5, 2.5, 3.2, 3);
    cairo_fill(cr);
}

void iconExport(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 2.5, 4, 10, 12, 1.5);
    set(cr, ink::WHITE);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    for (double y : {8.0, 11.0}) {
        cairo_move_to(cr, 5, y);
        cairo_line_to(cr, 9, y);
    }
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 12.5, 5.5);
    cairo_rotate(cr, -PI / 4);
    arrowPath(cr, 0, 0, 9, 2.2, 4);
    cairo_restore(cr);
    cairo_fill(cr);
}

// Handles are drawn at twice their size; the looks shrink them back by half.
void handleMove(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1, 1, 14, 14, 3.5);
    fillOutline(cr, linear(0, 1, 0, 15, {{0, hex(0x63A6FF)}, {1, hex(0x2E6FD6)}}), ink::OUTLINE, 1.3);
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 8, 8);
        cairo_rotate(cr, i * PI / 2);
        cairo_move_to(cr, 5.6, 0);
        cairo_line_to(cr, 3.3, -2.3);
        cairo_line_to(cr, 3.3, 2.3);
        cairo_close_path(cr);
        set(cr, ink::WHITE);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, -0.7, 4, 1.4);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void handleScale(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1, 1, 14, 14, 3.5);
    fillOutline(cr, linear(0, 1, 0, 15, {{0, hex(0xFFC15C)}, {1, hex(0xF08A12)}}), ink::OUTLINE, 1.3);
    cairo_save(cr);
    cairo_translate(cr, 8, 8);
    cairo_rotate(cr, PI / 4);
    arrowPath(cr, 0, 0, 11, 1.8, 3.6);
    cairo_restore(cr);
    set(cr, ink::WHITE);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 8, 8);
    cairo_rotate(cr, PI / 4 + PI);
    arrowPath(cr, 0, 0, 11, 1.8, 3.6);
    cairo_restore(cr);
    cairo_fill(cr);
}

void handleRemove(cairo_t* cr, const SpriteDef&) {
    circle(cr, 8, 8, 6.8);
    fillOutline(cr, linear(0, 1, 0, 15, {{0, hex(0xFF6A5E)}, {1, hex(0xD0322A)}}), ink::OUTLINE, 1.3);
    cairo_move_to(cr, 5.2, 5.2);
    cairo_line_to(cr, 10.8, 10.8);
    cairo_move_to(cr, 10.8, 5.2);
    cairo_line_to(cr, 5.2, 10.8);
    set(cr, ink::WHITE);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The block marker: a dashed outline of the block and a small cross at its middle.
void xmark(cairo_t* cr, const SpriteDef&) {
    double dashes[] = {3, 2};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_rectangle(cr, 0.8, 0.8, 38.4, 38.4);
    set(cr, hex(0xFFFFFF, 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_move_to(cr, 17, 17);
    cairo_line_to(cr, 23, 23);
    cairo_move_to(cr, 23, 17);
    cairo_line_to(cr, 17, 23);
    set(cr, hex(0x2B3048, 0.5));
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    set(cr, hex(0xFFFFFF, 0.8));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
}

}  // namespace

void interfacePainters(PainterTable& t) {
    t["touch_button"] = touchButton;
    t["icon_arrow"] = iconArrow;
    t["icon_jump"] = iconJump;
    t["icon_carry"] = iconCarry;
    t["tip_card"] = tipCard;
    t["icon_keycap"] = keycap;
    t["icon_robot"] = iconRobot;
    t["icon_streaks"] = streaks;
    t["icon_box"] = box;
    t["icon_arc"] = arc;
    t["panel_corner"] = panelCorner;
    t["panel_edge"] = panelEdge;
    t["panel_fill"] = panelFill;
    t["ed_topbar"] = topBar;
    t["ed_slot"] = slot;
    t["ed_selector"] = selector;
    t["ed_button"] = edButton;
    t["icon_restart"] = iconRestart;
    t["icon_play"] = iconPlay;
    t["icon_export"] = iconExport;
    t["icon_undo"] = iconUndo;
    t["icon_redo"] = iconRedo;
    t["icon_test"] = iconTest;
    t["handle_move"] = handleMove;
    t["handle_scale"] = handleScale;
    t["handle_remove"] = handleRemove;
    t["xmark"] = xmark;
}

}  // namespace halvo::bake
