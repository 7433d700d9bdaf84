// Painters of the stage pieces' sprites: earth, lava, doors, tubes, wires, the switch, the
// carriable pieces and the gate.

#include <cmath>
#include <numbers>

#include "draw_kit.h"

namespace halvo::bake {

namespace {

// Draws the stage pieces as cairo vector art, with one painter for each sprite name or for a
// family that differs only in colour. A painter works in its sprite's own small coordinate space,
// often a 40-unit cell, and lays shapes from back to front, so the order of its blocks decides
// what hides what. The cairo context is the only thing passed along: a plain fill, stroke or clip
// uses up the current path, which is why the same outline is often built more than once.
// doorPanel, doorKey, keyLook and archPath are shared helpers, and piecePainters at the end puts
// the painters into the table under their sprite names.
constexpr double PI = std::numbers::pi;

// Plain earth: flat enough to be stretched to eight cells and shrunk to a quarter, with a
// faint rim so that neighbouring blocks read as separate cells in the editor.
void earth(cairo_t* cr, const SpriteDef&) {
    // The fill runs right to the cell's edges, since any margin would show as a gap between
    // neighbouring blocks.
    cairo_rectangle(cr, 0, 0, 40, 40);
    source(cr, linear(0, 0, 0, 40, {{0, hex(0xA8774A)}, {1, hex(0x936239)}}));
    cairo_fill(cr);
    // Inset by half a unit because a stroke is centred on its path: a line of width 1 at 0.5
    // covers 0 to 1 and stays wholly inside the cell.
    cairo_rectangle(cr, 0.5, 0.5, 39, 39);
    set(cr, hex(0x5E3A20, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Paints in layers: the body, the light and bubbles inside it, then the bright skin, which has to
// come last so that the glow doesn't dull it.
void lava(cairo_t* cr, const SpriteDef&) {
    // Leaves a closed path current for the caller to fill or clip. The lift moves only the wavy
    // top, while the bottom corners stay at y 40.
    auto surface = [&](double lift) {
        cairo_move_to(cr, 0, 40);
        cairo_line_to(cr, 0, 5 - lift);
        // Two crests a cell, so neighbouring lava blocks join into one wave.
        for (int i = 0; i < 2; ++i) {
            double x = i * 20;
            // The control points pull the curve without being reached: with no lift the crest
            // peaks near y 1.9, not 1, and the trough bottoms out near 6.4, not 7. Each wave
            // starts and ends at y 5, so the left and right edges of the cell meet at the same
            // height.
            cairo_curve_to(cr, x + 5, 1 - lift, x + 8, 1 - lift, x + 10, 4 - lift);
            cairo_curve_to(cr, x + 12, 7 - lift, x + 16, 7 - lift, x + 20, 5 - lift);
        }
        cairo_line_to(cr, 40, 40);
        cairo_close_path(cr);
    };
    surface(0);
    source(cr, linear(0, 0, 0, 40,
                                {{0, hex(0xFFD35C)}, {0.18, hex(0xFF8A2A)}, {0.6, hex(0xE2461C)},
                                 {1, hex(0xA82A14)}}));
    cairo_fill(cr);
    // Molten light from below, and a few bubbles.
    glow(cr, 20, 26, 18, hex(0xFFB347, 0.35));
    struct Bubble {
        double x, y, r;
    };
    for (Bubble b : {Bubble{10, 18, 2.2}, Bubble{27, 24, 3}, Bubble{17, 32, 1.6}, Bubble{34, 14, 1.4}}) {
        circle(cr, b.x, b.y, b.r);
        set(cr, hex(0xFFD36B, 0.55));
        cairo_fill(cr);
        // The highlight scales with the bubble and stays inside it. For the bubble of radius 3 at
        // (27, 24) it is a spot of radius 1.2 at (26.1, 23.1).
        circle(cr, b.x - b.r * 0.3, b.y - b.r * 0.3, b.r * 0.4);
        set(cr, hex(0xFFF3C0, 0.7));
        cairo_fill(cr);
    }
    // The bright skin of the surface.
    surface(0);
    // Clipping to the body cuts away the upper half of the skin's stroke, so about 1.1 of its 2.2
    // width shows and nothing spills above the lava. The restore below lifts the clip again.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 0.95, 0.7, 0.9);
    cairo_set_line_width(cr, 2.2);
    // The clip used up the path, so the top is traced afresh, this time as an open line: stroking
    // the closed shape would light the sides and bottom too. These numbers must match those of the
    // surface with no lift, or the skin drifts off the body's edge.
    cairo_move_to(cr, 0, 5);
    for (int i = 0; i < 2; ++i) {
        double x = i * 20;
        cairo_curve_to(cr, x + 5, 1, x + 8, 1, x + 10, 4);
        cairo_curve_to(cr, x + 12, 7, x + 16, 7, x + 20, 5);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A door: a framed panel in its colour, with its glyph in the middle.
void doorPanel(cairo_t* cr, Rgba c) {
    // Covers the entire cell, so a door painter has to call this before drawing its own glyph. The
    // dark square stays visible as a frame 2.5 wide around the inset panel.
    cairo_rectangle(cr, 0, 0, 40, 40);
    set(cr, darker(c, 0.45));
    cairo_fill(cr);
    roundRect(cr, 2.5, 2.5, 35, 35, 3.5);
    fillOutline(cr, linear(0, 2, 0, 38, {{0, lighter(c, 0.25)}, {1, darker(c, 0.12)}}),
                darker(c, 0.6), 1.1);
    // Bevel light along the top and left.
    cairo_move_to(cr, 4.5, 34);
    // An open path, up the left side and then along the top, so the right and bottom edges stay
    // unlit.
    cairo_line_to(cr, 4.5, 4.5);
    cairo_line_to(cr, 35, 4.5);
    set(cr, withAlpha(lighter(c, 0.7), 0.6));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Rivets.
    for (double x : {6.5, 33.5})
        for (double y : {6.5, 33.5}) {
            circle(cr, x, y, 1.4);
            fillOutline(cr, lighter(c, 0.4), darker(c, 0.55), 0.6);
        }
}

void doorElec(cairo_t* cr, const SpriteDef&) {
    doorPanel(cr, ink::YELLOW);
    // Hazard stripes top and bottom, and a lightning glyph.
    for (double y0 : {2.5, 33.5}) {
        cairo_save(cr);
        // The stripes below are drawn 5 high and cut to this window 3.2 high, which trims their
        // ends straight. Its span from x 9 to 31 also keeps them clear of the rivets, whose rims
        // reach about 8.2 and 31.8.
        cairo_rectangle(cr, 9, y0 + 0.8, 22, 3.2);
        cairo_clip(cr);
        // Each stripe is 2.5 wide on a pitch of 5, so stripes and gaps are equal. They gather in
        // one path and are filled together after the loop.
        for (double x = 3; x < 40; x += 5) {
            cairo_move_to(cr, x, y0 + 5);
            cairo_line_to(cr, x + 2.5, y0 + 5);
            cairo_line_to(cr, x + 5, y0);
            cairo_line_to(cr, x + 2.5, y0);
            cairo_close_path(cr);
        }
        set(cr, hex(0x3A2E10, 0.8));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Painted before the bolt, so the light lies behind it and doesn't wash out its dark edge.
    glow(cr, 20, 20, 13, hex(0xFFFBE0, 0.55));
    cairo_move_to(cr, 23.5, 8);
    cairo_line_to(cr, 13, 22);
    cairo_line_to(cr, 19.5, 22);
    cairo_line_to(cr, 16, 32.5);
    cairo_line_to(cr, 27.5, 17.5);
    cairo_line_to(cr, 21, 17.5);
    cairo_close_path(cr);
    fillOutline(cr, hex(0xFFFDF2), hex(0x5A3E00), 1.4);
}

void doorKey(cairo_t* cr, Rgba c) {
    doorPanel(cr, c);
    // A round plate with a keyhole.
    circle(cr, 20, 19, 8.5);
    fillOutline(cr, linear(0, 11, 0, 28, {{0, lighter(c, 0.55)}, {1, lighter(c, 0.2)}}),
                darker(c, 0.55), 1.1);
    circle(cr, 20, 17, 3);
    cairo_move_to(cr, 18, 18);
    cairo_line_to(cr, 16.8, 25);
    cairo_line_to(cr, 23.2, 25);
    cairo_line_to(cr, 22, 18);
    cairo_close_path(cr);
    set(cr, hex(0x221A2A));
    cairo_fill(cr);
}

// The tube: a dark inside, a bright glowing inside, and glass walls over either.
void tubeBack(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 40, 40);
    // The shade varies only across the tube, never along it, so stacked segments join without a
    // visible seam. The glowing inside is built the same way.
    source(cr, linear(0, 0, 40, 0, {{0, hex(0x0E1524)}, {0.5, hex(0x27324D)},
                                               {1, hex(0x0E1524)}}));
    cairo_fill(cr);
}

void tubeGlow(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 40, 40);
    source(cr, linear(0, 0, 40, 0, {{0, hex(0x1FA6D0, 0.9)}, {0.3, hex(0x6FE8FF, 0.95)},
                                               {0.5, hex(0xE4FFFF, 1)}, {0.7, hex(0x6FE8FF, 0.95)},
                                               {1, hex(0x1FA6D0, 0.9)}}));
    cairo_fill(cr);
    // Faint streams of light along the tube.
    for (double x : {13.0, 20.0, 27.0}) {
        cairo_rectangle(cr, x - 0.6, 0, 1.2, 40);
        set(cr, hex(0xFFFFFF, 0.25));
        cairo_fill(cr);
    }
}

void tubeGlass(cairo_t* cr, const SpriteDef&) {
    for (double x : {0.0, 34.0}) {
        cairo_rectangle(cr, x, 0, 6, 40);
        // Gradient coordinates are positions on the canvas, not relative to the rectangle, so they
        // have to move with x. The space between the walls, x 6 to 34, gets only thin sheens and
        // stays clear for the inside to show through.
        source(cr, linear(x, 0, x + 6, 0, {{0, hex(0x9BD6E8, 0.95)}, {0.5, hex(0xE6FAFF, 0.9)},
                                                      {1, hex(0x8CC6DA, 0.85)}}));
        cairo_fill(cr);
    }
    // Outer and inner edges of the walls.
    for (double x : {0.6, 6.0, 34.0, 39.4}) {
        // The outer lines sit at 0.6 and 39.4 because half of the 1.1 stroke would fall off the
        // canvas at 0 and 40. All four lines gather in one path and share a single stroke.
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, 40);
    }
    set(cr, withAlpha(ink::OUTLINE, 0.75));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // Glass sheen across the inside.
    cairo_rectangle(cr, 8.5, 0, 2.5, 40);
    set(cr, hex(0xFFFFFF, 0.28));
    cairo_fill(cr);
    cairo_rectangle(cr, 29.5, 0, 1.2, 40);
    set(cr, hex(0xFFFFFF, 0.14));
    cairo_fill(cr);
}

// Half of a shutter across a tube's end, from the wall to the middle, hazard-striped so a
// closed tube reads at a glance.
void tubeShutter(cairo_t* cr, const SpriteDef&) {
    // Rebuilt for the fill, the clip and the outline, as each of them uses up the path. The left
    // end is square where it meets the wall; the right end is a half circle of radius 3.4 around x
    // 18, so its tip reaches 21.4.
    auto plate = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0.6);
        cairo_line_to(cr, 18, 0.6);
        cairo_arc(cr, 18, 4, 3.4, -PI / 2, PI / 2);
        cairo_line_to(cr, 0, 7.4);
        cairo_close_path(cr);
    };
    plate();
    source(cr, linear(0, 0, 0, 8, {{0, hex(0x59647E)}, {1, hex(0x2F374B)}}));
    cairo_fill(cr);
    plate();
    cairo_save(cr);
    cairo_clip(cr);
    // The stripes run past the plate's ends, and the clip trims them to its rounded shape.
    for (double x = -6; x < 22; x += 6) {
        cairo_move_to(cr, x, 7.4);
        cairo_line_to(cr, x + 3, 7.4);
        cairo_line_to(cr, x + 6, 0.6);
        cairo_line_to(cr, x + 3, 0.6);
        cairo_close_path(cr);
    }
    set(cr, withAlpha(ink::YELLOW, 0.9));
    cairo_fill(cr);
    cairo_restore(cr);
    // Outlined only after the clip is gone and the stripes are down: under the clip the outer half
    // of the line would be lost, and stripes drawn later would cover the inner half.
    plate();
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
}

// Wires are plain steel: the engine shows a powered wire as one flat orange shape, so the
// shape itself must read, with no soft halo to turn into an orange smear.
void wireArm(cairo_t* cr, const SpriteDef&) {
    // Two plain rectangles instead of an outlined shape, so the dark edge, 1.2 wide, runs only
    // along the top and bottom. A line across the ends would show as a break wherever two arms
    // meet.
    cairo_rectangle(cr, 0, 1, 20, 8);
    set(cr, ink::OUTLINE);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 2.2, 20, 5.6);
    source(cr, linear(0, 2.2, 0, 7.8, {{0, hex(0xD3D9E4)}, {0.5, ink::STEEL}, {1, hex(0x6F7890)}}));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 3.1, 20, 1);
    set(cr, hex(0xFFFFFF, 0.6));
    cairo_fill(cr);
}

void wireNode(cairo_t* cr, const SpriteDef&) {
    // Centred on (7, 7), as is the stud drawn over it, so the node looks the same under quarter
    // turns apart from its shading.
    roundRect(cr, 1, 1, 12, 12, 3.5);
    fillOutline(cr, linear(0, 1, 0, 13, {{0, hex(0xB6BECD)}, {1, hex(0x667089)}}));
    circle(cr, 7, 7, 2.2);
    fillOutline(cr, hex(0xE2E7EF), ink::OUTLINE, 0.9);
}

void switchBase(cairo_t* cr, const SpriteDef&) {
    // The plate and the lamps are sprites of their own, so the base shows just a dark slot under
    // its top edge and an empty socket. The socket's radius of 5 leaves a dark ring around a lamp
    // of radius 3.2 drawn at the same scale.
    roundRect(cr, 1, 6, 38, 34, 4);
    fillOutline(cr, linear(0, 6, 0, 40, {{0, hex(0x8A98B6)}, {1, hex(0x5C6886)}}));
    roundRect(cr, 3.5, 6.5, 33, 5, 1.5);
    set(cr, hex(0x232A3C));
    cairo_fill(cr);
    // The lamp's socket and two screws.
    circle(cr, 20, 25, 5);
    fillOutline(cr, hex(0x2C3346), ink::OUTLINE, 1);
    for (double x : {6.0, 34.0}) {
        circle(cr, x, 35, 1.4);
        fillOutline(cr, hex(0xC8D0DE), ink::OUTLINE, 0.7);
    }
    cairo_move_to(cr, 3, 14);
    cairo_line_to(cr, 37, 14);
    set(cr, hex(0xFFFFFF, 0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void switchPlate(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 0.6, 0.6, 32.8, 6.8, 2.5);
    fillOutline(cr, linear(0, 0, 0, 8, {{0, hex(0xFFC766)}, {1, hex(0xE08A1E)}}));
    // Five grip lines at x 9, 13, 17, 21 and 25, centred on the plate's own middle at 17.
    for (double x = 9; x < 28; x += 4) {
        cairo_move_to(cr, x, 2.5);
        cairo_line_to(cr, x, 5.5);
    }
    set(cr, hex(0x8A4F0A, 0.5));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void lampOff(cairo_t* cr, const SpriteDef&) {
    // The bulb has the same radius, 3.2, as the lit one, so swapping the two about their centres
    // doesn't change its size.
    circle(cr, 4, 4, 3.2);
    fillOutline(cr, hex(0x7B2B2B), ink::OUTLINE, 0.8);
    circle(cr, 3, 3, 0.9);
    set(cr, hex(0xFFFFFF, 0.35));
    cairo_fill(cr);
}

void lampOn(cairo_t* cr, const SpriteDef&) {
    // The halo needs a radius of 7, which is why the lit lamp is centred on (7, 7) and the unlit
    // one on (4, 4). Anything that places them has to align the centres, not the corners.
    glow(cr, 7, 7, 7, hex(0x8CFFA8, 0.7));
    circle(cr, 7, 7, 3.2);
    fillOutline(cr, hex(0x7CFF9A), hex(0x1F6B34), 0.8);
    circle(cr, 6.2, 6.2, 1.3);
    set(cr, hex(0xFFFFFF, 0.9));
    cairo_fill(cr);
}

void battery(cairo_t* cr, const SpriteDef&) {
    // The terminal comes first so that the body, starting at y 9.5, covers its lower end at 11 and
    // the two look joined.
    roundRect(cr, 16, 6, 8, 5, 1.5);
    fillOutline(cr, linear(16, 0, 24, 0, {{0, hex(0x9AA3B5)}, {0.5, hex(0xF0F3F8)}, {1, hex(0x8A93A6)}}));
    roundRect(cr, 10, 9.5, 20, 30, 4.5);
    fillOutline(cr, linear(10, 0, 30, 0, {{0, hex(0x2E3448)}, {0.45, hex(0x56607C)}, {1, hex(0x262B3C)}}));
    cairo_rectangle(cr, 10.7, 17, 18.6, 13);
    // Uses the body's gradient span and middle stop, so the brightest line falls at x 19 on both
    // (10 + 0.45 * 20) and the label seems to wrap around the same cylinder.
    source(cr, linear(10, 0, 30, 0, {{0, hex(0xD8A51E)}, {0.45, hex(0xFFE27A)}, {1, hex(0xC99612)}}));
    cairo_fill(cr);
    cairo_move_to(cr, 21.5, 18.5);
    cairo_line_to(cr, 16.5, 24.5);
    cairo_line_to(cr, 19.8, 24.5);
    cairo_line_to(cr, 18.2, 29);
    cairo_line_to(cr, 23.5, 22.5);
    cairo_line_to(cr, 20.2, 22.5);
    cairo_close_path(cr);
    fillOutline(cr, hex(0x2A2210), hex(0x2A2210), 0.5);
    // Drawn last, so the shine crosses the body and the label alike.
    roundRect(cr, 12.5, 11.5, 2, 26, 1);
    set(cr, hex(0xFFFFFF, 0.3));
    cairo_fill(cr);
}

// A handheld zapper lying on the floor, its prongs crackling.
void tazer(cairo_t* cr, const SpriteDef&) {
    // The glow goes down first and stays behind the prongs and the arc.
    glow(cr, 32, 22, 10, hex(0x9FE8FF, 0.55));
    // The grip.
    cairo_move_to(cr, 8, 27);
    // The grip's top at y 27 lies under the body, which reaches down to 29 and is painted next, so
    // no joint shows.
    cairo_line_to(cr, 15, 27);
    cairo_line_to(cr, 14, 38.5);
    cairo_curve_to(cr, 12, 39.6, 8, 39.6, 6.5, 38);
    cairo_close_path(cr);
    fillOutline(cr, linear(6, 0, 15, 0, {{0, hex(0x2A2F40)}, {1, hex(0x4A5068)}}));
    // The body.
    roundRect(cr, 4, 19, 25, 10, 4);
    fillOutline(cr, linear(0, 19, 0, 29, {{0, hex(0xB58CF0)}, {1, hex(0x6A3FB8)}}));
    roundRect(cr, 8, 21, 12, 2.2, 1.1);
    set(cr, hex(0xFFFFFF, 0.45));
    cairo_fill(cr);
    circle(cr, 23, 24, 1.8);
    fillOutline(cr, hex(0x7CF3FF), ink::OUTLINE, 0.6);
    // Prongs and the arc between them.
    for (double y : {20.5, 27.5}) {
        // Each y is a prong's centre line, hence the offset of 1 for a height of 2. The prongs
        // start at x 28, one unit inside the body's end, and the arc below begins and ends on the
        // same two heights, so all of these must be moved together.
        roundRect(cr, 28, y - 1, 8, 2, 1);
        fillOutline(cr, hex(0xD9DEE8), ink::OUTLINE, 0.7);
    }
    cairo_move_to(cr, 35.5, 20.5);
    cairo_line_to(cr, 33.5, 23);
    cairo_line_to(cr, 36.5, 24.2);
    cairo_line_to(cr, 34, 27.5);
    set(cr, hex(0xFFFFFF, 0.95));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// One drawing serves the keys of every colour: the edge, the light and the shade are all derived
// from the colour given.
void keyLook(cairo_t* cr, Rgba c) {
    Rgba edge = darker(c, 0.55);
    // Handed to softShadow and then called again for the key itself, so both follow the same
    // outline. It clears the path first, which lets it be run repeatedly.
    auto shape = [&] {
        cairo_new_path(cr);
        circle(cr, 12, 27, 7.2);
        roundRect(cr, 17, 24.8, 18, 4.4, 1.5);
        // The teeth start at y 27, inside the shaft, which spans 24.8 to 29.2, so they overlap it
        // without a gap. They end at 34.5 and 32.5, giving two unequal lengths.
        cairo_rectangle(cr, 26, 27, 3, 7.5);
        cairo_rectangle(cr, 31, 27, 3, 5.5);
    };
    softShadow(cr, shape, 1.5, 0.8, 0.25);
    shape();
    source(cr, linear(0, 20, 0, 35, {{0, lighter(c, 0.45)}, {1, darker(c, 0.1)}}));
    // Keeps the path for the stroke below, so the outline follows exactly what was filled.
    cairo_fill_preserve(cr);
    set(cr, edge);
    cairo_set_line_width(cr, LINE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The hole in the bow, and a shine.
    cairo_save(cr);
    circle(cr, 12, 27, 3);
    // Clearing erases the pixels, shadow included, so whatever lies behind the sprite shows
    // through the hole. The operator must be restored straight after, or the strokes that follow
    // would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    circle(cr, 12, 27, 3);
    set(cr, edge);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // Radius 5.6 lies between the hole's 3 and the bow's 7.2. With y pointing down, these angles
    // run from the left side, over the upper left, to just past the top.
    cairo_arc(cr, 12, 27, 5.6, PI * 1.05, PI * 1.6);
    set(cr, hex(0xFFFFFF, 0.7));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    roundRect(cr, 19, 25.6, 13, 1.1, 0.5);
    set(cr, hex(0xFFFFFF, 0.55));
    cairo_fill(cr);
}

void bouncyBase(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 2, 4, 36, 7.4, 2.5);
    fillOutline(cr, linear(0, 4, 0, 12, {{0, hex(0x6B7390)}, {1, hex(0x3A4056)}}));
    cairo_move_to(cr, 4.5, 5.6);
    cairo_line_to(cr, 35.5, 5.6);
    set(cr, hex(0xFFFFFF, 0.3));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void bouncySpring(cairo_t* cr, const SpriteDef&) {
    // Four coils, front and back strands, from the base (y 20) to the pad (y 0).
    constexpr int COILS = 4;
    auto strand = [&](bool front) {
        cairo_new_path(cr);
        for (int i = 0; i < COILS; ++i) {
            // Each coil climbs 5 units, half in front and half behind. The first goes from (4, 20)
            // to (22, 17.5) in front and returns to (4, 15) behind, which is where the second
            // starts; the fourth ends at y 0. Changing the number of coils alone would change the
            // spring's height.
            double y0 = 20 - i * 5.0, y1 = y0 - 2.5, y2 = y0 - 5;
            if (front) {
                cairo_move_to(cr, 4, y0);
                cairo_line_to(cr, 22, y1);
            } else {
                cairo_move_to(cr, 22, y1);
                cairo_line_to(cr, 4, y2);
            }
        }
    };
    // The back strands are finished first, so the front ones with their outlines cross over them
    // and the wire reads as a spiral.
    for (bool front : {false, true}) {
        strand(front);
        set(cr, ink::OUTLINE);
        cairo_set_line_width(cr, 3.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // The dark stroke used up the path, so the strand is traced again. A light line of 1.8
        // over the dark 3.6 leaves a rim of 0.9 on either side.
        strand(front);
        set(cr, front ? hex(0xE6EBF3) : hex(0x98A2B6));
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    }
}

void bouncyPad(cairo_t* cr, const SpriteDef&) {
    // The corner radius is almost half the height, which gives the pad nearly round ends.
    roundRect(cr, 0.8, 0.6, 36.4, 7.8, 3.8);
    fillOutline(cr, linear(0, 0, 0, 9, {{0, hex(0xFF8CC0)}, {1, hex(0xD8337C)}}));
    roundRect(cr, 5, 1.8, 28, 1.6, 0.8);
    set(cr, hex(0xFFFFFF, 0.55));
    cairo_fill(cr);
}

// The gate, drawn at twice a cell (80 x 80) since the engine shows it twice as large. The
// opening: an arch whose inside glows, where the particles stream to its middle.
void archPath(cairo_t* cr, double inset) {
    // The inset draws in both legs and the radius follows, so the arc still meets them and stays
    // centred on x 40. With 0 the legs stand at 14 and 66 and the radius is 26, putting the crown
    // at y 12; with 2 they would stand at 16 and 64 with a radius of 24. The path is added to the
    // current one rather than replacing it, so callers should begin with an empty path.
    double l = 14 + inset, r = 66 - inset, top = 38, rad = (r - l) / 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, l, 80);
    cairo_line_to(cr, l, top);
    cairo_arc(cr, 40, top, rad, PI, 2 * PI);
    cairo_line_to(cr, r, 80);
    cairo_close_path(cr);
}

void gateGlow(cairo_t* cr, const SpriteDef&) {
    archPath(cr, 0);
    source(cr, radial(40, 44, 0, 40, {{0, hex(0xFFFBE6)}, {0.3, hex(0xB8FFE8, 0.95)},
                                                 {0.75, hex(0x3FC6C0, 0.85)}, {1, hex(0x1F6E8C, 0.8)}}));
    cairo_fill(cr);
    // A swirl of light toward the middle.
    archPath(cr, 0);
    cairo_save(cr);
    // Holds the swirl inside the opening: an arm starts 27 from the middle, so the first one
    // begins at x 67, just beyond the opening's right side at 66.
    cairo_clip(cr);
    for (int i = 0; i < 3; ++i) {
        double a0 = i * 2 * PI / 3;
        cairo_new_path(cr);
        for (int k = 0; k <= 24; ++k) {
            // As t goes from 0 to 1 an arm turns by 2.6 radians, about 149 degrees, while its
            // radius shrinks from 27 to 3. It never reaches 0, so the three arms stop short of the
            // centre instead of piling up there. The 24 short straight pieces are fine enough to
            // look like a curve.
            double t = k / 24.0, a = a0 + t * 2.6, rad = 24 * (1 - t) + 3;
            double x = 40 + std::cos(a) * rad, y = 44 + std::sin(a) * rad;
            if (k == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        set(cr, hex(0xFFFFFF, 0.4));
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void gateFrame(cairo_t* cr, const SpriteDef&) {
    // The arch's band: the outer arch less the opening.
    auto band = [&] {
        // One closed outline: up and over the outer arch, then back along the opening in the
        // opposite direction, so no separate hole has to be cut. The inner legs at 14 and 66 and
        // the radius of 26 repeat the values archPath gives with no inset; change one without the
        // other and the glow no longer fits the frame.
        cairo_new_path(cr);
        double l = 5, r = 75, top = 38, rad = (r - l) / 2;
        cairo_move_to(cr, l, 78);
        cairo_line_to(cr, l, top);
        cairo_arc(cr, 40, top, rad, PI, 2 * PI);
        cairo_line_to(cr, r, 78);
        cairo_line_to(cr, 66, 78);
        cairo_line_to(cr, 66, top);
        cairo_arc_negative(cr, 40, top, 26, 2 * PI, PI);
        cairo_line_to(cr, 14, 78);
        cairo_close_path(cr);
    };
    band();
    source(cr, linear(0, 0, 0, 80, {{0, hex(0x7E90B4)}, {1, hex(0x4A587A)}}));
    cairo_fill_preserve(cr);
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // A lit edge along the inside of the band.
    cairo_arc(cr, 40, 38, 28.5, PI * 1.05, PI * 1.95);
    set(cr, hex(0xBFF6EE, 0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Lights along the arch.
    for (int i = 0; i < 7; ++i) {
        // The half step centres each light in its seventh of the half circle, so the row is
        // symmetrical. The fourth, i = 3, lands at the very top, at (40, 7), where the gem drawn
        // afterwards covers it.
        double a = PI + (i + 0.5) * PI / 7;
        double x = 40 + std::cos(a) * 31, y = 38 + std::sin(a) * 31;
        glow(cr, x, y, 3.5, hex(0x9CFFE9, 0.6));
        circle(cr, x, y, 1.3);
        set(cr, hex(0xE8FFF9));
        cairo_fill(cr);
    }
    // The keystone's gem.
    cairo_move_to(cr, 40, 1.5);
    cairo_line_to(cr, 45.5, 6.5);
    cairo_line_to(cr, 40, 12);
    cairo_line_to(cr, 34.5, 6.5);
    cairo_close_path(cr);
    fillOutline(cr, linear(0, 1, 0, 12, {{0, hex(0xB8FFF0)}, {1, hex(0x22A79C)}}), ink::OUTLINE, 1.3);
    // Feet of the arch.
    for (double x : {2.0, 63.0}) {
        // Painted last to hide the ends of the legs at y 78. The feet span x 2 to 17 and 63 to 78,
        // mirrored about the middle at 40.
        roundRect(cr, x, 70, 15, 9.4, 2);
        fillOutline(cr, linear(0, 70, 0, 80, {{0, hex(0x8D9EC0)}, {1, hex(0x55638A)}}), ink::OUTLINE, 1.6);
    }
}

}  // namespace

// The painters are local to this file, so this table is how the rest of the program gets at them.
// The keys must match the sprite names in use, and assigning a name that is already present
// replaces its painter.
void piecePainters(PainterTable& t) {
    t["block_earth"] = earth;
    t["lava_body"] = lava;
    t["door_elec"] = doorElec;
    // The lambdas bind a colour to a shared painter whose own parameters don't fit the table. The
    // coloured keys further down use the same ink constants, which keeps each key matched to its
    // door.
    t["door_red"] = [](cairo_t* cr, const SpriteDef&) { doorKey(cr, ink::RED); };
    t["door_blue"] = [](cairo_t* cr, const SpriteDef&) { doorKey(cr, ink::BLUE); };
    t["door_green"] = [](cairo_t* cr, const SpriteDef&) { doorKey(cr, ink::GREEN); };
    t["tube_back"] = tubeBack;
    t["tube_glow"] = tubeGlow;
    t["tube_glass"] = tubeGlass;
    t["tube_shutter"] = tubeShutter;
    t["wire_arm"] = wireArm;
    t["wire_node"] = wireNode;
    t["switch_base"] = switchBase;
    t["switch_plate"] = switchPlate;
    t["switch_lamp_off"] = lampOff;
    t["switch_lamp_on"] = lampOn;
    t["battery"] = battery;
    t["tazer"] = tazer;
    t["key_plain"] = [](cairo_t* cr, const SpriteDef&) { keyLook(cr, hex(0xC9CED8)); };
    t["key_red"] = [](cairo_t* cr, const SpriteDef&) { keyLook(cr, ink::RED); };
    t["key_blue"] = [](cairo_t* cr, const SpriteDef&) { keyLook(cr, ink::BLUE); };
    t["key_green"] = [](cairo_t* cr, const SpriteDef&) { keyLook(cr, ink::GREEN); };
    t["bouncy_base"] = bouncyBase;
    t["bouncy_spring"] = bouncySpring;
    t["bouncy_pad"] = bouncyPad;
    t["gate_glow"] = gateGlow;
    t["gate_frame"] = gateFrame;
}

}  // namespace halvo::bake
