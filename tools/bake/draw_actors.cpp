// Painters of the robot's and the monster's parts. The robot faces +x (its face screen and
// belly panel are toward the right of each sprite); the monster is seen from the front.

#include <cmath>
#include <numbers>

#include "draw_kit.h"

namespace halvo::bake {

namespace {

// Draws the robot's and the monster's parts with cairo, one painter function to a sprite.
// actorPainters is the way in: it files the painters in the table under their sprites' names. A
// painter works in its sprite's own units from the top left corner, y growing downward, and lays
// its shapes from back to front. The painters ignore the SpriteDef they are given, so a change to
// a sprite's size needs the numbers here changed with it. Cairo's fill, stroke and clip use up the
// current path, which is why outlines needed more than once are traced again or kept in a lambda.
constexpr double PI = std::numbers::pi;

// The light and dark ends of the shell's gradient, shared by body and head so that the two match.
constexpr Rgba SHELL = hex(0xF4F7FB);
constexpr Rgba SHELLSHADE = hex(0xC3CEDD);

// Built from the outside in: the tyre of radius 6.4, then the hub of radius 3.6 over its middle,
// both centred on (7, 7).
void wheel(cairo_t* cr, const SpriteDef&) {
    circle(cr, 7, 7, 6.4);
    fillOutline(cr, radial(7, 7, 2, 6.4, {{0, hex(0x4C5370)}, {1, hex(0x2C3146)}}));
    circle(cr, 7, 7, 3.6);
    fillOutline(cr, linear(0, 3, 0, 11, {{0, hex(0xD8DFEA)}, {1, hex(0x8E99AE)}}), ink::OUTLINE, 0.9);
    // Three bolts, so the turning shows; three-fold, so a turn of 120 degrees looks the same.
    for (int i = 0; i < 3; ++i) {
        // Angles start at the top and run clockwise, since y grows downward: -90, 30 and 150
        // degrees. The first bolt therefore sits at (7, 5).
        double a = -PI / 2 + i * 2 * PI / 3;
        circle(cr, 7 + std::cos(a) * 2, 7 + std::sin(a) * 2, 0.75);
        set(cr, ink::OUTLINE);
        cairo_fill(cr);
    }
    // Tread marks on the tyre.
    for (int i = 0; i < 6; ++i) {
        // Six marks 60 degrees apart also repeat after a turn of 120 degrees, in step with the
        // bolts. They run from radius 4.6 to 5.9, between the hub's edge and the tyre's.
        double a = i * PI / 3 + PI / 6;
        cairo_move_to(cr, 7 + std::cos(a) * 4.6, 7 + std::sin(a) * 4.6);
        cairo_line_to(cr, 7 + std::cos(a) * 5.9, 7 + std::sin(a) * 5.9);
    }
    set(cr, hex(0x8088A0, 0.8));
    // The loop only gathers the marks into one path; this one stroke draws them together.
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void chassis(cairo_t* cr, const SpriteDef&) {
    // The corner radius 2.2 is half the height 4.4, so both ends are half circles.
    roundRect(cr, 0.8, 0.8, 24.4, 4.4, 2.2);
    fillOutline(cr, linear(0, 0, 0, 6, {{0, hex(0x6A7290)}, {1, hex(0x3E4460)}}), ink::OUTLINE, 1);
}

void body(cairo_t* cr, const SpriteDef&) {
    // Traced once for the fill and once more for the clip, so the shading below keeps exactly to
    // the shell.
    auto shell = [&] { roundRect(cr, 1, 0.8, 28, 25.6, 11); };
    shell();
    fillOutline(cr, linear(0, 0, 0, 27, {{0, SHELL}, {0.6, hex(0xE3E9F1)}, {1, SHELLSHADE}}));
    // Shading toward the back, a shine toward the top front.
    shell();
    cairo_save(cr);
    // The clip lets the shading be a plain rectangle over the whole sprite. It must be undone by
    // the restore before the shine and the panel are drawn.
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, 30, 27);
    // The shade ends at 0.45 of 30, x = 13.5, so the front half stays clear.
    source(cr, linear(0, 0, 30, 0, {{0, hex(0x8C9AB4, 0.35)}, {0.45, hex(0x8C9AB4, 0)}}));
    cairo_fill(cr);
    cairo_restore(cr);
    ellipse(cr, 17, 5.5, 7, 2.2);
    set(cr, hex(0xFFFFFF, 0.85));
    cairo_fill(cr);
    // The belly panel with its light, on the front.
    roundRect(cr, 14.5, 10, 11, 10, 3);
    fillOutline(cr, linear(0, 10, 0, 20, {{0, hex(0x5FD9D0)}, {1, hex(0x1E8F8A)}}), ink::OUTLINE, 1);
    glow(cr, 20, 15, 3.6, hex(0xE8FFFB, 0.85));
    circle(cr, 20, 15, 1.4);
    set(cr, hex(0xFFFFFF));
    cairo_fill(cr);
    // A seam around the middle.
    cairo_arc(cr, 15, -6, 26, PI * 0.28, PI * 0.72);
    set(cr, hex(0x8A98B2, 0.6));
    // The arc belongs to a circle of radius 26 about (15, -6), whose lowest point is y = 20, so it
    // shows as a shallow sag.
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// The limb is one line stroked twice: 4.4 wide in the outline colour, then 2.2 wide in grey, which
// leaves a dark rim of 1.1 on either side.
void arm(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 3, 2);
    cairo_line_to(cr, 3, 10.5);
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, 4.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, 3, 2);
    cairo_line_to(cr, 3, 10.5);
    set(cr, hex(0xC9D3E2));
    cairo_set_line_width(cr, 2.2);
    // The round cap set for the first stroke still holds here, so both strokes end alike.
    cairo_stroke(cr);
    // The two discs come after the strokes so that they cover the limb's ends.
    circle(cr, 3, 11, 2.3);
    fillOutline(cr, ink::TEAL, ink::OUTLINE, 1);
    circle(cr, 3, 2, 1.6);
    fillOutline(cr, hex(0xE6ECF4), ink::OUTLINE, 0.8);
}

void head(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 1, 0.8, 28, 20.4, 8);
    fillOutline(cr, linear(0, 0, 0, 22, {{0, SHELL}, {1, SHELLSHADE}}));
    // The face screen, toward the front.
    roundRect(cr, 8.5, 3.8, 19, 14.4, 5);
    fillOutline(cr, linear(0, 4, 0, 18, {{0, hex(0x2B3B63)}, {1, ink::SCREEN}}), ink::OUTLINE, 1.1);
    cairo_move_to(cr, 11, 5.6);
    cairo_line_to(cr, 19, 5.6);
    set(cr, hex(0xFFFFFF, 0.22));
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The ear bolt at the back.
    circle(cr, 4.8, 11.5, 2.6);
    // The bolt reaches x = 7.4 at most, clear of the face screen that starts at 8.5.
    fillOutline(cr, ink::TEAL, ink::OUTLINE, 0.9);
    circle(cr, 4.8, 11.5, 0.9);
    set(cr, hex(0xE8FFFB));
    cairo_fill(cr);
    ellipse(cr, 9, 3.2, 4, 1.2);
    set(cr, hex(0xFFFFFF, 0.8));
    cairo_fill(cr);
}

// The glow comes first, to lie behind the eye. The gradient runs from y = 1 to 9, just the height
// of the ellipse, which is 4 either way from y = 5.
void eye(cairo_t* cr, const SpriteDef&) {
    glow(cr, 3, 5, 3.2, hex(0x7CF3FF, 0.5));
    ellipse(cr, 3, 5, 2.3, 4);
    source(cr, linear(0, 1, 0, 9, {{0, hex(0xD8FDFF)}, {1, hex(0x33CBE4)}}));
    cairo_fill(cr);
    ellipse(cr, 2.3, 3.4, 0.8, 1.2);
    set(cr, hex(0xFFFFFF));
    cairo_fill(cr);
}

void brow(cairo_t* cr, const SpriteDef&) {
    roundRect(cr, 0.4, 0.2, 7.2, 1.6, 0.8);
    set(cr, ink::CYAN);
    cairo_fill(cr);
}

// The rod is stroked dark and then pale, like the arm, but the pale line stops at y = 11.5 against
// 12, so the dark rim closes around its foot.
void antenna(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 4, 12);
    cairo_line_to(cr, 4, 4.5);
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, 11.5);
    cairo_line_to(cr, 4, 4.5);
    set(cr, hex(0xB9C4D6));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    glow(cr, 4, 3.2, 4, hex(0xFF8A7A, 0.45));
    // The ball reaches down to y = 5.6 and so hides the rod's top end at 4.5; drawn before the
    // rod, it would have a line across it.
    circle(cr, 4, 3.2, 2.4);
    fillOutline(cr, radial(3.3, 2.5, 0.3, 2.6, {{0, hex(0xFFC2B8)}, {1, ink::CORAL}}), ink::OUTLINE, 1);
}

// Outlines the monster's parts in place of ink::OUTLINE, and also draws its grin and crossed eyes.
constexpr Rgba MONSTERLINE = hex(0x3A2360);

void monsterBody(cairo_t* cr, const SpriteDef&) {
    // Needed three times: for the fill, the clip and the outline. It starts with a new path, so
    // nothing left over can join it.
    auto dome = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 1, 19);
        cairo_curve_to(cr, 1, 6, 7, 1, 15, 1);
        cairo_curve_to(cr, 23, 1, 29, 6, 29, 19);
        cairo_curve_to(cr, 29, 22.5, 26, 23.4, 22, 23.4);
        cairo_line_to(cr, 8, 23.4);
        cairo_curve_to(cr, 4, 23.4, 1, 22.5, 1, 19);
        cairo_close_path(cr);
    };
    dome();
    source(cr, linear(0, 0, 0, 24, {{0, hex(0xB089F0)}, {1, hex(0x6C40BC)}}));
    cairo_fill(cr);
    dome();
    cairo_save(cr);
    cairo_clip(cr);
    // The belly patch would reach y = 29, below the dome's flat base at 23.4; the clip cuts it
    // there.
    ellipse(cr, 15, 23, 9, 6);
    set(cr, hex(0xC9AAF7, 0.8));
    cairo_fill(cr);
    // Spots on the back.
    for (auto [x, y, r] : {std::tuple{8.0, 7.0, 1.6}, std::tuple{22.5, 6.0, 1.3}, std::tuple{25.0, 12.0, 1.0},
                           std::tuple{5.0, 13.0, 1.0}}) {
        circle(cr, x, y, r);
        set(cr, hex(0xD7C0FA, 0.7));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // The outline waits until the clip is gone, which would cut off the outer half of the line,
    // and until the belly and spots are down, which would paint over its inner half.
    dome();
    set(cr, MONSTERLINE);
    cairo_set_line_width(cr, LINE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    ellipse(cr, 11, 4.2, 4, 1.3);
    set(cr, hex(0xFFFFFF, 0.5));
    cairo_fill(cr);
    // A grin with two small fangs.
    cairo_move_to(cr, 10, 18.2);
    cairo_curve_to(cr, 12.5, 20, 17.5, 20, 20, 18.2);
    set(cr, MONSTERLINE);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The fangs start near y = 19.1, about where the grin's curve runs, and follow it so that they
    // cover the line.
    for (double x : {12.6, 16.4}) {
        cairo_move_to(cr, x, 19.1);
        cairo_line_to(cr, x + 1, 21.2);
        cairo_line_to(cr, x + 2, 19.2);
        cairo_close_path(cr);
        fillOutline(cr, hex(0xFFFFFF), MONSTERLINE, 0.5);
    }
}

// The same curve stroked 3.6 wide and then 1.6, leaving a rim of 1 on either side.
void monsterLeg(cairo_t* cr, const SpriteDef&) {
    auto limb = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 1, 1);
        cairo_curve_to(cr, 5, 0.5, 7.5, 4, 7.5, 8.5);
    };
    limb();
    set(cr, MONSTERLINE);
    cairo_set_line_width(cr, 3.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    limb();
    set(cr, hex(0x6A44A8));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void monsterEye(cairo_t* cr, const SpriteDef&) {
    circle(cr, 5, 5, 4.2);
    // The gradient is centred on (4, 4), up and left of the eye's own middle, so the white looks
    // round. The pupil is a sprite of its own and is not drawn here.
    fillOutline(cr, radial(4, 4, 0.5, 4.6, {{0, hex(0xFFFFFF)}, {1, hex(0xDCD6EA)}}), MONSTERLINE, 1.1);
}

void monsterPupil(cairo_t* cr, const SpriteDef&) {
    circle(cr, 2, 2, 1.7);
    set(cr, hex(0x1A1230));
    cairo_fill(cr);
    circle(cr, 1.5, 1.4, 0.5);
    set(cr, hex(0xFFFFFF));
    cairo_fill(cr);
}

void monsterLid(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 0.4, 6);
    cairo_line_to(cr, 0.4, 2);
    cairo_curve_to(cr, 0.4, 0.4, 11.6, 0.4, 11.6, 2);
    cairo_line_to(cr, 11.6, 6);
    cairo_close_path(cr);
    set(cr, hex(0x9A70E0));
    cairo_fill(cr);
    cairo_move_to(cr, 0.6, 5.4);
    cairo_line_to(cr, 11.4, 5.4);
    set(cr, MONSTERLINE);
    // At 1.2 wide about y = 5.4 the line covers 4.8 to 6, down to the lid's lower edge. Its round
    // caps reach from x = 0 to 12.
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void monsterXEye(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 1.5, 1.5);
    cairo_line_to(cr, 6.5, 6.5);
    cairo_move_to(cr, 6.5, 1.5);
    cairo_line_to(cr, 1.5, 6.5);
    set(cr, MONSTERLINE);
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The tongue needs no clip: its lowest point is 5 + 1.2 = 6.2, just inside the mouth's 6.4. The
// teeth mirror each other about x = 6, from 2.6 to 4.6 and from 7.4 to 9.4.
void monsterMouth(cairo_t* cr, const SpriteDef&) {
    cairo_move_to(cr, 1, 0.6);
    cairo_line_to(cr, 11, 0.6);
    cairo_curve_to(cr, 11, 5, 8.5, 6.4, 6, 6.4);
    cairo_curve_to(cr, 3.5, 6.4, 1, 5, 1, 0.6);
    cairo_close_path(cr);
    fillOutline(cr, hex(0x4A1A48), MONSTERLINE, 1);
    ellipse(cr, 6, 5, 2.6, 1.2);
    set(cr, hex(0xFF7FA8));
    cairo_fill(cr);
    for (double x : {2.6, 7.4}) {
        cairo_move_to(cr, x, 0.8);
        cairo_line_to(cr, x + 1, 3);
        cairo_line_to(cr, x + 2, 0.8);
        cairo_close_path(cr);
        fillOutline(cr, hex(0xFFFFFF), MONSTERLINE, 0.4);
    }
}

}  // namespace

// The keys must match the names in the sprite definitions: writeAtlas gives up with an error when
// a sprite has no painter.
void actorPainters(PainterTable& t) {
    t["robot_wheel"] = wheel;
    t["robot_chassis"] = chassis;
    t["robot_body"] = body;
    t["robot_arm"] = arm;
    t["robot_head"] = head;
    t["robot_eye"] = eye;
    t["robot_brow"] = brow;
    t["robot_antenna"] = antenna;
    t["monster_body"] = monsterBody;
    t["monster_leg"] = monsterLeg;
    t["monster_eye"] = monsterEye;
    t["monster_pupil"] = monsterPupil;
    t["monster_lid"] = monsterLid;
    t["monster_xeye"] = monsterXEye;
    t["monster_mouth"] = monsterMouth;
}

}  // namespace halvo::bake
