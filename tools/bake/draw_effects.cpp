// Painters of the effects' sprites and of the canvas's background and cover.

#include <cmath>
#include <numbers>

#include "draw_kit.h"

namespace halvo::bake {

namespace {

// Draws the effects, the backgrounds' pieces and the cover's fades with cairo, and hands the
// painters to the table through effectPainters. Soft shapes are gradients whose alpha falls to 0
// at the rim, while solid ones are paths filled and sometimes stroked. Some painters scale with
// the SpriteDef's width and height; others use fixed numbers and must be changed together with
// their sprite's size. Three backgrounds and the pipe share strip, and both particles share dot.
// Drawing order within a painter matters, as later shapes cover earlier ones.
constexpr double PI = std::numbers::pi;

// The glow's radius of 8 about (8, 8) reaches the edges of a 16 by 16 square, and the star's tips
// stay inside it at 7.4.
void spark(cairo_t* cr, const SpriteDef&) {
    glow(cr, 8, 8, 8, hex(0xFFD866, 0.6));
    // A four-pointed star, white hot at the middle.
    cairo_move_to(cr, 8, 0.6);
    for (int i = 0; i < 4; ++i) {
        // Each turn adds the notch after tip i and then the next tip. For i = 0 the notch lies at
        // -45 degrees, near (9.3, 6.7), and the next tip at (15.4, 8). The last turn comes back to
        // the starting tip at (8, 0.6).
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
    // The puffs are translucent and overlap, so the smoke thickens where they meet. Each fades to
    // nothing at its own radius, which keeps the circles' edges from showing.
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
    // From angle 0 to PI the arc runs through the bottom, as y grows downward. It starts at (6.6,
    // 6.6), where the curve before it ends, and stops at (1.4, 6.6), where the next begins, so no
    // straight joining line appears.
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

// Takes its size from the definition, so the gradient always spans the full height.
void sky(cairo_t* cr, const SpriteDef& d) {
    cairo_rectangle(cr, 0, 0, d.width, d.height);
    source(cr, linear(0, 0, 0, d.height, {{0, hex(0x3C6CB4)}, {0.45, hex(0x6FA6DC)},
                                                     {0.8, hex(0xA9D6E8)}, {1, hex(0xCFEBE2)}}));
    cairo_fill(cr);
}

// The last stop has alpha 0 at radius 64, the circle's own edge, so the light has no visible rim.
void skyLight(cairo_t* cr, const SpriteDef&) {
    source(cr, radial(64, 64, 0, 64, {{0, hex(0xFFF8E0, 0.9)}, {0.15, hex(0xFFF3D0, 0.6)},
                                                 {0.5, hex(0xFFFFFF, 0.15)}, {1, hex(0xFFFFFF, 0)}}));
    circle(cr, 64, 64, 64);
    cairo_fill(cr);
}

void cloud(cairo_t* cr, const SpriteDef&) {
    // The three circles and the bar go into one path, filled once, so a single gradient runs down
    // the whole cloud. The bar ends at y = 44, below the lowest circle at 43, and gives the cloud
    // its flat base.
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
    // The handles on either side of a joint lie on one straight line, which keeps the outline free
    // of kinks: (60, 20), (100, 18) and (140, 16) at the first, (160, 40), (190, 38) and (220, 36)
    // at the second. Move them together.
    cairo_curve_to(cr, 30, 52, 60, 20, 100, 18);
    cairo_curve_to(cr, 140, 16, 160, 40, 190, 38);
    cairo_curve_to(cr, 220, 36, 240, 52, 256, 64);
    cairo_close_path(cr);
    // The foot is only 0.4 opaque, so the hill melts into what lies behind it.
    source(cr, linear(0, 16, 0, 64, {{0, hex(0x5E9E8E)}, {1, hex(0x86BFA8, 0.4)}}));
    cairo_fill(cr);
}

// Nothing changes along x, so stretching it sideways does not alter its look. It is strongest at y
// = 12 and clear at both edges.
void seam(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 16, 24);
    source(cr, linear(0, 0, 0, 24, {{0, hex(0xFFFFFF, 0)}, {0.5, hex(0xFFFFFF, 0.35)},
                                               {1, hex(0xFFFFFF, 0)}}));
    cairo_fill(cr);
}

// ---- The settings' backgrounds: stretched strips and soft shapes, drawn at half their
// size on screen (their looks scale them up), muted so that the playfield reads over them.

// A vertical gradient strip, stretched over the whole canvas.
void strip(cairo_t* cr, const SpriteDef& d, std::initializer_list<std::pair<double, Rgba>> stops) {
    // The stops' positions are fractions of the sprite's height, so a strip can change size
    // without new stops.
    cairo_rectangle(cr, 0, 0, d.width, d.height);
    source(cr, linear(0, 0, 0, d.height, stops));
    cairo_fill(cr);
}

// A beam of light, narrow at the top, fading out downward; white, tinted by its look.
void shaft(cairo_t* cr, const SpriteDef& d) {
    double w = d.width, h = d.height;
    // The beam needs two fades at once, across and downward, but a fill takes one gradient. So it
    // is drawn into a group with the sideways fade, and the group is then painted through the
    // downward one; the alphas multiply. At the centre line halfway down that gives 1 * 0.5 = 0.5.
    cairo_push_group(cr);
    cairo_move_to(cr, w * 0.36, 0);
    cairo_line_to(cr, w * 0.64, 0);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    // The gradient spans the full width at every height. At the top the beam covers only 0.36 to
    // 0.64 of it, where the alpha is at least 0.7, so it starts bright and gains soft sides as it
    // widens.
    source(cr, linear(0, 0, w, 0, {{0, hex(0xFFFFFF, 0)}, {0.35, hex(0xFFFFFF, 0.7)}, {0.5, hex(0xFFFFFF, 1)},
                                   {0.65, hex(0xFFFFFF, 0.7)}, {1, hex(0xFFFFFF, 0)}}));
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    // Only a mask's alpha counts, so the black here never shows. This function holds the pattern
    // itself and must destroy it once the mask is painted.
    cairo_pattern_t* fade = linear(0, 0, 0, h, {{0, hex(0, 1)}, {0.5, hex(0, 0.5)}, {1, hex(0, 0)}});
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
}

// A pile of boulders on the cave's floor, flat underneath: rounded, many-sided stones lit
// from above, a shade lighter than the wall behind them.
void rocks(cairo_t* cr, const SpriteDef& d) {
    struct Stone {
        double x, y, r;  // the middle of its base, and its size
        int sides;
        double turn;
    };
    // Later stones cover earlier ones. The last has its base at y = 31 rather than 48, so it rests
    // on top of the others.
    constexpr Stone stones[] = {{16, 48, 14, 6, 0.3}, {70, 48, 17, 7, 0.1}, {44, 48, 21, 7, 0.6},
                                {88, 48, 9, 5, 0.2},  {28, 48, 9, 5, 1.1},  {58, 31, 10, 6, 0.8}};
    for (const Stone& st : stones) {
        // Puts the centre a little less than the stone's half height above its base. For the stone
        // of size 21, cy = 48 - 15.12 = 32.88.
        double cy = st.y - st.r * 0.72;
        cairo_new_path(cr);
        for (int i = 0; i < st.sides; ++i) {
            double a = st.turn + 2 * PI * i / st.sides;
            // Every second corner is drawn in to 0.9 of the size, so the stones are not regular
            // polygons.
            double rr = st.r * (i % 2 ? 0.9 : 1.0);
            // Heights are squashed to 0.75, so a corner can fall slightly below the base: 32.88 +
            // 15.75 = 48.63 for the largest stone. The minimum holds such corners at the sprite's
            // bottom edge. The first line_to after a new path acts as a move_to.
            cairo_line_to(cr, st.x + rr * std::cos(a), std::min(d.height, cy + rr * 0.75 * std::sin(a)));
        }
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        source(cr, linear(0, cy - st.r, 0, st.y, {{0, hex(0x4C4460)}, {0.45, hex(0x3A3350)}, {1, hex(0x241F32)}}));
        // Keeps the path, so the stroke can outline the same stone.
        cairo_fill_preserve(cr);
        set(cr, hex(0x16121E, 0.7));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
}

// A pillar where a stalactite has met its stalagmite: wide at the roof and the floor,
// waisted between, lit down its left side. Drawn squashed: its look stretches it to the
// canvas's height.
void pillar(cairo_t* cr, const SpriteDef& d) {
    double w = d.width, h = d.height, m = w / 2;
    // Heights are fractions of h, but the waist is fixed at 3.5 units either side of the middle, 7
    // in all. The two sides use slightly different heights, 0.12 against 0.1 near the roof for
    // example, so the pillar is not a mirror image.
    auto shape = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, m - 7, h * 0.12, m - 4, h * 0.35, m - 3.5, h * 0.5);
        cairo_curve_to(cr, m - 4, h * 0.68, m - 8, h * 0.9, 0, h);
        cairo_line_to(cr, w, h);
        cairo_curve_to(cr, m + 8, h * 0.88, m + 4, h * 0.66, m + 3.5, h * 0.5);
        cairo_curve_to(cr, m + 4, h * 0.32, m + 7, h * 0.1, w, 0);
        cairo_close_path(cr);
    };
    shape();
    source(cr, linear(0, 0, w, 0, {{0, hex(0x3E3752)}, {0.35, hex(0x322C44)}, {1, hex(0x221D30)}}));
    cairo_fill(cr);
    // Rings of rock where it grew in layers.
    cairo_save(cr);
    shape();
    // The rings are drawn across the full width and cut to the pillar by this clip, so they need
    // not know its outline.
    cairo_clip(cr);
    set(cr, hex(0x18141F, 0.45));
    cairo_set_line_width(cr, 0.9);
    for (double y : {0.2, 0.31, 0.43, 0.57, 0.7, 0.81}) {
        cairo_move_to(cr, 0, h * y);
        // With both handles 3 units lower, the ring sags by three quarters of that, 2.25, at its
        // middle.
        cairo_curve_to(cr, w * 0.3, h * y + 3, w * 0.7, h * y + 3, w, h * y);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A row of stalactites hanging from a band of rock; the row tiles side by side.
void stalactites(cairo_t* cr, const SpriteDef& d) {
    // x is the middle and the tip, w the width at the roof and len the height of the tip. {80, 16,
    // 38} runs from x = 72 to 88 and ends at y = 38.
    struct Cone {
        double x, w, len;
    };
    // The cones keep within x = 4 and 124.5, and only the band runs from edge to edge. A cone
    // reaching past the sprite's side would be cut there, and the cut would show where two tiles
    // meet.
    constexpr Cone cones[] = {{10, 12, 26}, {24, 8, 14}, {38, 14, 36}, {52, 7, 12}, {64, 10, 22},
                              {80, 16, 38}, {95, 8, 16}, {108, 12, 28}, {121, 7, 11}};
    auto shape = [&] {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, d.width, 5);
        for (const Cone& c : cones) {
            cairo_move_to(cr, c.x - c.w / 2, 4);
            cairo_curve_to(cr, c.x - c.w / 2, c.len * 0.45, c.x - 1.2, c.len * 0.8, c.x, c.len);
            cairo_curve_to(cr, c.x + 1.2, c.len * 0.8, c.x + c.w / 2, c.len * 0.45, c.x + c.w / 2, 4);
            cairo_close_path(cr);
        }
    };
    shape();
    source(cr, linear(0, 0, 0, d.height, {{0, hex(0x1E1A2A)}, {0.5, hex(0x2C263A)}, {1, hex(0x3A3350)}}));
    cairo_fill(cr);
    // A faint rim of light down the left of each, from the light shaft.
    for (const Cone& c : cones) {
        cairo_move_to(cr, c.x - c.w / 2 + 1, 6);
        // The line starts 1 unit in from the cone's side and stops 1.5 above the tip, to lie on
        // the rock rather than beside it.
        cairo_curve_to(cr, c.x - c.w / 2 + 1, c.len * 0.45, c.x - 1.6, c.len * 0.75, c.x - 0.3, c.len - 1.5);
        set(cr, hex(0x6A6288, 0.55));
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// A cluster of glowing crystals growing from the bottom middle.
void crystal(cairo_t* cr, const SpriteDef&) {
    glow(cr, 12, 17, 11, hex(0x8AE8F0, 0.35));
    // x is the middle of the base, tilt is in radians and leans to the right when positive.
    struct Prism {
        double x, len, tilt, w;
    };
    // The tallest prism comes last, so it stands in front of the two that lean outward.
    for (Prism p : {Prism{9, 12, -0.45, 4}, Prism{15.5, 10, 0.5, 3.6}, Prism{12, 17, 0.05, 4.6}}) {
        cairo_save(cr);
        // Moves the origin to the middle of the prism's base, so it turns about its foot and is
        // drawn upward in negative y. The save and restore around it keep one prism's turn from
        // carrying over to the next.
        cairo_translate(cr, p.x, 23);
        cairo_rotate(cr, p.tilt);
        cairo_move_to(cr, -p.w / 2, 0);
        cairo_line_to(cr, -p.w / 2, -p.len + p.w * 0.6);
        cairo_line_to(cr, 0, -p.len);
        cairo_line_to(cr, p.w / 2, -p.len + p.w * 0.6);
        cairo_line_to(cr, p.w / 2, 0);
        cairo_close_path(cr);
        // Set after the rotation, so the shading runs across the prism however it leans.
        source(cr, linear(-p.w / 2, 0, p.w / 2, 0, {{0, hex(0xC8F8FA)}, {0.5, hex(0x6ED6E4)}, {1, hex(0x4A8FC8)}}));
        cairo_fill_preserve(cr);
        set(cr, hex(0x24304A, 0.8));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// A tall factory window with glowing panes, a few of them dim.
void window(cairo_t* cr, const SpriteDef& d) {
    glow(cr, d.width / 2, d.height / 2, d.height / 2, hex(0xCFE6F2, 0.2));
    constexpr double X = 6, Y = 5, W = 36, H = 54, BAR = 2.2;
    // The dark plate behind the panes shows through the gaps between them, and so serves as both
    // the frame and the bars.
    roundRect(cr, X - 2, Y - 2, W + 4, H + 4, 3);
    set(cr, hex(0x151A21));
    cairo_fill(cr);
    constexpr int COLS = 3, ROWS = 4;
    // What is left after the bars is shared out evenly: (36 - 2 * 2.2) / 3 is about 10.53 wide and
    // (54 - 3 * 2.2) / 4 = 11.85 high. The last column then ends exactly at X + W = 42.
    double pw = (W - (COLS - 1) * BAR) / COLS, ph = (H - (ROWS - 1) * BAR) / ROWS;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            double x = X + c * (pw + BAR), y = Y + r * (ph + BAR);
            bool dim = (r == 1 && c == 2) || (r == 3 && c == 0);
            cairo_rectangle(cr, x, y, pw, ph);
            // The list type is spelled out on both sides because a bare braced list cannot be an
            // operand of the conditional operator.
            source(cr, linear(x, y, x + pw, y + ph, dim ? std::initializer_list<std::pair<double, Rgba>>{{0, hex(0x5A6270)}, {1, hex(0x3A404A)}}
                                                         : std::initializer_list<std::pair<double, Rgba>>{{0, hex(0xE4F2F8)}, {1, hex(0x9CBCCC)}}));
            cairo_fill(cr);
        }
    }
    // A sheen across the glass.
    cairo_move_to(cr, X, Y + H * 0.55);
    // The band has a corner at the glass's top right, (42, 5), so it stays within the glass
    // without a clip.
    cairo_line_to(cr, X + W * 0.7, Y);
    cairo_line_to(cr, X + W, Y);
    cairo_line_to(cr, X + W, Y + H * 0.08);
    cairo_line_to(cr, X, Y + H * 0.72);
    cairo_close_path(cr);
    set(cr, hex(0xFFFFFF, 0.16));
    cairo_fill(cr);
}

// A length of truss: two chords and a zigzag between them; lengths join end to end.
void girder(cairo_t* cr, const SpriteDef& d) {
    constexpr Rgba STEEL = hex(0x2C3440), LIT = hex(0x4C5868);
    constexpr double CHORD = 2.4, STEP = 12;
    cairo_set_line_width(cr, 1.6);
    set(cr, STEEL);
    // Each turn draws one V, starting where the last one ended. For lengths to join, the width
    // must be a multiple of STEP: 48 holds four whole Vs, while 50 would begin a fifth and cut it
    // off.
    for (double x = 0; x < d.width; x += STEP) {
        cairo_move_to(cr, x, CHORD);
        cairo_line_to(cr, x + STEP / 2, d.height - CHORD);
        cairo_line_to(cr, x + STEP, CHORD);
    }
    cairo_stroke(cr);
    // The chords come after the zigzag, so they cover the ends of its lines. They are filled in
    // the STEEL still set from the stroke.
    cairo_rectangle(cr, 0, 0, d.width, CHORD);
    cairo_rectangle(cr, 0, d.height - CHORD, d.width, CHORD);
    cairo_fill(cr);
    // A thin lit line along the top of each chord, as if from light above.
    cairo_rectangle(cr, 0, 0, d.width, 0.7);
    cairo_rectangle(cr, 0, d.height - CHORD, d.width, 0.7);
    set(cr, LIT);
    cairo_fill(cr);
}

// A pipe seen from the side, lit from above; stretched along its length.
void pipe(cairo_t* cr, const SpriteDef& d) {
    // The brightest stop lies a fifth of the way down. With no change along x, the length can be
    // stretched freely.
    strip(cr, d, {{0, hex(0x1E242C)}, {0.2, hex(0x56606E)}, {0.4, hex(0x3E4752)}, {1, hex(0x1A1F26)}});
}

void flange(cairo_t* cr, const SpriteDef& d) {
    roundRect(cr, 0, 0, d.width, d.height, 1);
    // Follows the pipe's shading, brightest at the same fifth of the height, but in lighter greys
    // so that it stands out.
    source(cr, linear(0, 0, 0, d.height, {{0, hex(0x252B34)}, {0.2, hex(0x68737F)}, {0.45, hex(0x46505C)}, {1, hex(0x1C2128)}}));
    cairo_fill(cr);
}

// A gear's silhouette, for the machinery at the back of the hall.
void gear(cairo_t* cr, const SpriteDef& d) {
    double cx = d.width / 2, cy = d.height / 2;
    constexpr int TEETH = 12;
    constexpr double OUTER = 23.5, ROOT = 19;
    cairo_new_path(cr);
    for (int i = 0; i < TEETH; ++i) {
        // A tooth takes up 30 degrees, so half is 15. Tooth 0 goes from -15 at the root to -8.25
        // and 8.25 at the tip, then to 15 at the root. Tooth 1 starts at that same point, so the
        // outline has no gaps.
        double a = 2 * PI * i / TEETH, half = PI / TEETH;
        auto at = [&](double r, double t) { cairo_line_to(cr, cx + r * std::cos(t), cy + r * std::sin(t)); };
        at(ROOT, a - half);
        at(OUTER, a - half * 0.55);
        at(OUTER, a + half * 0.55);
        at(ROOT, a + half);
    }
    cairo_close_path(cr);
    circle(cr, cx, cy, 6);
    // With this rule the middle circle becomes a hole: a point in it lies inside both outlines, an
    // even count, and is left unfilled. The rule stays on the context until changed, hence the
    // reset after the fill.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    source(cr, radial(cx - 6, cy - 8, 2, OUTER, {{0, hex(0x46505E)}, {1, hex(0x262D37)}}));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_arc(cr, cx, cy, 13, 0, 2 * PI);
    set(cr, hex(0x1C2129, 0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The volcano: a dark cone with a glowing crater and lava running down its flanks.
void cone(cairo_t* cr, const SpriteDef& d) {
    double w = d.width, h = d.height;
    // Traced twice, once for the dark rock and once for the light laid over it.
    auto body = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, h);
        cairo_curve_to(cr, w * 0.2, h * 0.8, w * 0.36, h * 0.35, w * 0.43, h * 0.15);
        cairo_line_to(cr, w * 0.57, h * 0.15);
        cairo_curve_to(cr, w * 0.64, h * 0.35, w * 0.8, h * 0.8, w, h);
        cairo_close_path(cr);
    };
    body();
    source(cr, linear(0, h * 0.15, 0, h, {{0, hex(0x3E2029)}, {1, hex(0x25121B)}}));
    cairo_fill(cr);
    // Lit from the crater and the dusk on the right flank.
    body();
    // The tint is clear at the middle, strongest at 0.8 of the width and clear again at the right
    // edge, so it has no hard border.
    source(cr, linear(w * 0.5, 0, w, 0, {{0, hex(0xC8502E, 0)}, {0.6, hex(0xC8502E, 0.18)}, {1, hex(0xC8502E, 0)}}));
    cairo_fill(cr);
    glow(cr, w * 0.5, h * 0.15, 14, hex(0xFFB050, 0.8));
    // The half width of 0.07 matches the crater's rim, which runs from 0.43 to 0.57 of the width.
    ellipse(cr, w * 0.5, h * 0.16, w * 0.07, 1.6);
    set(cr, hex(0xFFD27A));
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Fractions of the sprite's size: a flow starts at x0 just below the rim, bends by way of x1
    // and ends at (x2, y2). The second one ends at 0.63 of the width and 0.78 of the height.
    struct Flow {
        double x0, x1, x2, y2;
    };
    for (Flow f : {Flow{0.47, 0.42, 0.36, 0.62}, Flow{0.53, 0.58, 0.63, 0.78}, Flow{0.5, 0.5, 0.47, 0.45}}) {
        cairo_move_to(cr, w * f.x0, h * 0.17);
        cairo_curve_to(cr, w * f.x1, h * 0.3, w * f.x1, h * 0.4, w * f.x2, h * f.y2);
        set(cr, hex(0xE8642C, 0.85));
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
}

// Far mountains against the dusk, in one dark jagged line.
void ridge(cairo_t* cr, const SpriteDef& d) {
    // Fixed points in the sprite's units; a smaller y is a higher peak, so (124, 4) is the
    // tallest. The last should stand at the right edge: in a wider sprite the line would slope
    // from (192, 16) down to the bottom corner.
    constexpr double peaks[][2] = {{0, 22}, {14, 12}, {26, 18}, {40, 6},  {52, 15}, {66, 10}, {80, 20},
                                   {96, 8}, {110, 16}, {124, 4}, {138, 14}, {152, 9}, {168, 19}, {182, 11}, {192, 16}};
    cairo_move_to(cr, 0, d.height);
    for (auto& p : peaks) cairo_line_to(cr, p[0], p[1]);
    cairo_line_to(cr, d.width, d.height);
    cairo_close_path(cr);
    source(cr, linear(0, 0, 0, d.height, {{0, hex(0x5A2434)}, {1, hex(0x3A1626)}}));
    cairo_fill(cr);
}

// A billow of dark smoke.
void plume(cairo_t* cr, const SpriteDef&) {
    struct Puff {
        double x, y, r;
    };
    for (Puff p : {Puff{20, 24, 13}, Puff{34, 18, 15}, Puff{48, 25, 12}, Puff{30, 28, 11}, Puff{42, 12, 9}}) {
        // The gradient's centre is moved up and left, to (16.1, 18.8) for the first puff, so the
        // billow looks lit from there. On that side the circle cuts the gradient halfway out and
        // leaves a firm edge; on the far side the smoke has faded before the circle ends.
        source(cr, radial(p.x - p.r * 0.3, p.y - p.r * 0.4, 0, p.r,
                          {{0, hex(0x5E4650, 0.9)}, {0.7, hex(0x3E2C38, 0.75)}, {1, hex(0x3E2C38, 0)}}));
        circle(cr, p.x, p.y, p.r);
        cairo_fill(cr);
    }
}

// The colour at the outer edge, shared by coverEdge and coverCorner, so a change reaches both.
constexpr Rgba VIGNETTE = hex(0x0B1122, 0.5);

void coverEdge(cairo_t* cr, const SpriteDef&) {
    cairo_rectangle(cr, 0, 0, 8, 40);
    // Falls from 0.5 to 0.22 by y = 14 and to nothing at 40. coverCorner repeats these stops and
    // this length; change one without the other and a step shows where they meet.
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
    // This fade is clear at x = 40, leaving only the downward one, just as coverEdge draws it, so
    // the two join there. At the very corner both are 0.5 opaque, which together gives 1 - 0.5 *
    // 0.5 = 0.75.
    source(cr, linear(0, 0, 40, 0, {{0, VIGNETTE}, {0.35, withAlpha(VIGNETTE, 0.22)},
                                               {1, withAlpha(VIGNETTE, 0)}}));
    cairo_fill(cr);
}

}  // namespace

// Sprites that differ only in their colours are filed as small lambdas around dot and strip
// instead of having painters of their own. A new background strip needs only another entry like
// bg_cave's, under the name its sprite definition uses.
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
    t["bg_cave"] = [](cairo_t* cr, const SpriteDef& d) {
        strip(cr, d, {{0, hex(0x1A1622)}, {0.35, hex(0x272134)}, {0.75, hex(0x2F283E)}, {1, hex(0x221D2C)}});
    };
    t["bg_hall"] = [](cairo_t* cr, const SpriteDef& d) {
        strip(cr, d, {{0, hex(0x171C24)}, {0.4, hex(0x222A35)}, {0.8, hex(0x2A333F)}, {1, hex(0x1D232B)}});
    };
    t["bg_dusk"] = [](cairo_t* cr, const SpriteDef& d) {
        strip(cr, d, {{0, hex(0x261530)}, {0.35, hex(0x4A2036)}, {0.62, hex(0x7A3232)}, {0.85, hex(0xA24A32)},
                      {1, hex(0xB8603A)}});
    };
    t["bg_shaft"] = shaft;
    t["bg_rocks"] = rocks;
    t["bg_pillar"] = pillar;
    t["bg_stalactites"] = stalactites;
    t["bg_crystal"] = crystal;
    t["bg_window"] = window;
    t["bg_girder"] = girder;
    t["bg_pipe"] = pipe;
    t["bg_flange"] = flange;
    t["bg_gear"] = gear;
    t["bg_cone"] = cone;
    t["bg_ridge"] = ridge;
    t["bg_plume"] = plume;
    t["cover_edge"] = coverEdge;
    t["cover_corner"] = coverCorner;
}

}  // namespace halvo::bake
