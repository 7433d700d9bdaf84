// Painters of the play interface (touch buttons and the hints of the first stages), of the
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

// The hints of the first stages: the keys to press on key caps and a word for what they do,
// on a dark see-through plate that reads over sky and earth alike without hiding either.
// Each hint is one sprite, so its word stays as crisp as the key caps.
constexpr double TIPKEY = 32;       // a key cap's side
constexpr double TIPKEYGAP = 4;     // between the caps of one hint, around their "+"
constexpr double TIPWORDGAP = 9;    // between the caps and the word
constexpr double TIPWORDSIZE = 20;  // the word's font size
constexpr double TIPPLUS = 10;      // the width of the "+" between two caps

void tipPlate(cairo_t* cr, const SpriteDef& d) {
    roundRect(cr, 1.5, 1.5, d.width - 3, d.height - 3, 15);
    fillOutline(cr, linear(0, 1.5, 0, d.height - 1.5, {{0, hex(0x1E2A47, 0.5)}, {1, hex(0x0E1426, 0.58)}}),
                hex(0xFFFFFF, 0.4), 1.4);
}

// A key cap with its top-left at (x, y) and an arrow turned `turn` radians from pointing
// right: a light face over a darker side, like a key seen from a little above.
void tipKey(cairo_t* cr, double x, double y, double turn) {
    roundRect(cr, x, y, TIPKEY, TIPKEY, 7);
    fillOutline(cr, hex(0x8A95AC), ink::OUTLINE, 1.4);
    roundRect(cr, x + 2.2, y + 1.8, TIPKEY - 4.4, TIPKEY - 6.5, 5.5);
    source(cr, linear(0, y + 1.8, 0, y + TIPKEY - 4.7, {{0, hex(0xFFFFFF)}, {1, hex(0xDCE2ED)}}));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, x + TIPKEY / 2, y + TIPKEY / 2 - 1.5);
    cairo_rotate(cr, turn);
    arrowPath(cr, 0, 0, 18, 5.5, 9.5);
    cairo_restore(cr);
    set(cr, ink::OUTLINE);
    cairo_fill(cr);
}

void tipFont(cairo_t* cr) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, TIPWORDSIZE);
}

double wordWidth(cairo_t* cr, const char* word) {
    tipFont(cr);
    cairo_text_extents_t e;
    cairo_text_extents(cr, word, &e);
    return e.x_advance;
}

// White with the soft dark outline, like the game's other words on the play field; `x` is
// where the word starts, `mid` the height of the hint's middle. Every word sits on the same
// baseline, with its tall letters centred, so a descender does not lift it.
void tipWord(cairo_t* cr, const char* word, double x, double mid) {
    tipFont(cr);
    cairo_text_extents_t tall;
    cairo_text_extents(cr, "lk", &tall);
    cairo_new_path(cr);
    cairo_move_to(cr, x, mid - tall.y_bearing / 2);
    cairo_text_path(cr, word);
    whiteGlyph(cr, 3.2);
}

void tipPlus(cairo_t* cr, double x, double mid) {
    cairo_rectangle(cr, x + 1, mid - 1.3, TIPPLUS - 2, 2.6);
    cairo_rectangle(cr, x + TIPPLUS / 2 - 1.3, mid - 4, 2.6, 8);
    whiteGlyph(cr, 2);
}

// One hint: its caps (arrows turned as given, joined by "+") and its word, centred on the
// plate; the word comes first when `wordFirst` is set, so the right-hand hints mirror the
// left-hand ones.
void tip(cairo_t* cr, const SpriteDef& d, std::initializer_list<double> turns, const char* word,
         bool wordFirst) {
    tipPlate(cr, d);
    double keys = turns.size() * TIPKEY + (turns.size() - 1) * (TIPPLUS + 2 * TIPKEYGAP);
    double text = wordWidth(cr, word);
    double x = (d.width - keys - TIPWORDGAP - text) / 2, mid = d.height / 2;
    if (wordFirst) {
        tipWord(cr, word, x, mid);
        x += text + TIPWORDGAP;
    }
    bool first = true;
    for (double turn : turns) {
        if (!first) {
            tipPlus(cr, x + TIPKEYGAP, mid);
            x += TIPPLUS + 2 * TIPKEYGAP;
        }
        first = false;
        tipKey(cr, x, mid - TIPKEY / 2, turn);
        x += TIPKEY;
    }
    if (!wordFirst) tipWord(cr, word, x + TIPWORDGAP, mid);
}

constexpr double LEFTKEY = PI, RIGHTKEY = 0, UPKEY = -PI / 2, DOWNKEY = PI / 2;

void tipWalkLeft(cairo_t* cr, const SpriteDef& d) { tip(cr, d, {LEFTKEY}, "walk", false); }
void tipWalkRight(cairo_t* cr, const SpriteDef& d) { tip(cr, d, {RIGHTKEY}, "walk", true); }
void tipJumpLeft(cairo_t* cr, const SpriteDef& d) { tip(cr, d, {LEFTKEY, UPKEY}, "jump", false); }
void tipJumpRight(cairo_t* cr, const SpriteDef& d) { tip(cr, d, {UPKEY, RIGHTKEY}, "jump", true); }
void tipCarry(cairo_t* cr, const SpriteDef& d) { tip(cr, d, {DOWNKEY}, "carry", false); }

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
    t["tip_walk_left"] = tipWalkLeft;
    t["tip_walk_right"] = tipWalkRight;
    t["tip_jump_left"] = tipJumpLeft;
    t["tip_jump_right"] = tipJumpRight;
    t["tip_carry"] = tipCarry;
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
