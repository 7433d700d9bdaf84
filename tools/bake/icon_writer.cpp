#include "icon_writer.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "assets/authored_layout.h"
#include "assets/clip_frames.h"
#include "assets/frame_art.h"
#include "draw_kit.h"
#include "sprite_render.h"

namespace halvo::bake {

namespace {

// The icon is laid out on a canvas of this many units each way; each file scales it.
constexpr double CANVAS = 256;
constexpr double PI = std::numbers::pi;
// The tile leaves a margin, as the desktop's other icons do, and has round corners.
constexpr double TILEMARGIN = 14, TILERADIUS = 46;
constexpr double TILELINE = 5;
// The seam across the tile, and the top of the grass ledge the robot stands on.
constexpr double SEAMY = 140, LEDGEY = 206, GRASSDEPTH = 12;
// The robot's height on the canvas: most of the tile, so that it reads at 48 pixels.
constexpr double ROBOTHEIGHT = 174;
// How far the wheels sink into the grass.
constexpr double WHEELSINK = 3;

constexpr Rgba SKYTOP = hex(0x9BDCFF), SKYSEAM = hex(0x5AA8EE);
constexpr Rgba LOWERTOP = hex(0x4C93DE), LOWERBOTTOM = hex(0x3672C4);
constexpr Rgba GRASS = hex(0x5BCB5F), GRASSDARK = hex(0x2F9A48);
constexpr Rgba SOIL = hex(0x8A5A3B), SOILDARK = hex(0x5E3A26);

// Draws the robot's parts with their painters rather than from the atlas's pixels, so the
// SVG stays vector art at any size. `missing` names a part that has no painter.
struct RobotPainter {
    cairo_t* cr;
    std::string missing;

    void part(const SpritePart& p) {
        const SpriteDef* def = findSprite(p.sprite);
        if (!def || p.scaleX == 0 || p.scaleY == 0) return;
        auto painter = painters().find(def->name);
        if (painter == painters().end()) {
            missing = def->name;
            return;
        }
        Affine m = partTransform(p, *def);
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_save(cr);
        cairo_transform(cr, &cm);
        // A part shows only within its box, as its atlas cell does.
        cairo_rectangle(cr, 0, 0, def->width, def->height);
        cairo_clip(cr);
        bool faded = p.alpha < 1;
        if (faded) cairo_push_group(cr);
        painter->second(cr, *def);
        if (faded) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, p.alpha);
        }
        cairo_restore(cr);
    }

    // A clip and the children its art places, the head riding on the body as in play.
    // Tints are not applied: the robot at rest has none.
    void tree(std::string_view cls, int frame) {
        std::vector<SpritePart> parts;
        frameArt(cls, frame, "", parts);
        for (const SpritePart& p : parts) part(p);
        for (const AuthoredChild& c : authoredChildren(cls)) {
            std::string_view child = c.className;
            if (child.empty()) continue;  // collision markers
            double x = c.x, y = c.y, rot = c.rotation;
            if (cls == "Player" && child == "PlayerHead") {
                HeadPose h = playerHeadPose(frame);
                x = h.x, y = h.y, rot = h.rotation;
            }
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rot * PI / 180);
            cairo_scale(cr, c.scaleX, c.scaleY);
            tree(child, PlayerHeadFrames::IDLE);
            cairo_restore(cr);
        }
    }

    void robot() { tree("Player", PlayerFrames::IDLE); }
};

// The box the robot's ink covers, in its own units, measured on a recording surface.
bool robotExtents(Rect& box, std::string& error) {
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(rec);
    RobotPainter paint{cr, {}};
    paint.robot();
    cairo_destroy(cr);
    cairo_recording_surface_ink_extents(rec, &box.x, &box.y, &box.width, &box.height);
    cairo_surface_destroy(rec);
    if (!paint.missing.empty()) {
        error = "no painter for the robot's part " + paint.missing;
        return false;
    }
    if (box.empty()) {
        error = "the robot draws nothing";
        return false;
    }
    return true;
}

// The part of the tile between heights y0 and y1, as one closed path: the background is cut
// to the tile's round corners by its own outlines rather than by a clip, which some icon
// renderers do not apply.
void tileBand(cairo_t* cr, double y0, double y1) {
    const double left = TILEMARGIN, right = CANVAS - TILEMARGIN, top = TILEMARGIN,
                 bottom = CANVAS - TILEMARGIN, r = TILERADIUS;
    const double upper = top + r, lower = bottom - r;  // the corners' centres' heights
    // The angle of the right-hand edge's point at height y on a corner centred at height c.
    auto angle = [&](double y, double c) { return std::asin(std::clamp((y - c) / r, -1.0, 1.0)); };
    cairo_new_sub_path(cr);
    // Down the right edge.
    if (y0 < upper) cairo_arc(cr, right - r, upper, r, angle(y0, upper), angle(std::min(y1, upper), upper));
    if (y1 > upper && y0 < lower) {
        cairo_line_to(cr, right, std::max(y0, upper));
        cairo_line_to(cr, right, std::min(y1, lower));
    }
    if (y1 > lower) cairo_arc(cr, right - r, lower, r, angle(std::max(y0, lower), lower), angle(y1, lower));
    // Up the left edge, mirrored.
    if (y1 > lower) cairo_arc(cr, left + r, lower, r, PI - angle(y1, lower), PI - angle(std::max(y0, lower), lower));
    if (y1 > upper && y0 < lower) {
        cairo_line_to(cr, left, std::min(y1, lower));
        cairo_line_to(cr, left, std::max(y0, upper));
    }
    if (y0 < upper) cairo_arc(cr, left + r, upper, r, PI - angle(std::min(y1, upper), upper), PI - angle(y0, upper));
    cairo_close_path(cr);
}

void tilePath(cairo_t* cr) { tileBand(cr, TILEMARGIN, CANVAS - TILEMARGIN); }

void paintBackground(cairo_t* cr) {
    const double left = TILEMARGIN, right = CANVAS - TILEMARGIN, top = TILEMARGIN,
                 bottom = CANVAS - TILEMARGIN;
    // Sky above the seam, a deeper sky below it: the two halves every stage is cut into.
    tileBand(cr, top, SEAMY);
    source(cr, linear(0, top, 0, SEAMY, {{0, SKYTOP}, {1, SKYSEAM}}));
    cairo_fill(cr);
    tileBand(cr, SEAMY, bottom);
    source(cr, linear(0, SEAMY, 0, bottom, {{0, LOWERTOP}, {1, LOWERBOTTOM}}));
    cairo_fill(cr);
    // The seam itself, with the sideways arrows of the halves' slide at either end.
    cairo_move_to(cr, left, SEAMY);
    cairo_line_to(cr, right, SEAMY);
    set(cr, hex(0xFFFFFF, 0.75));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    for (double side : {-1.0, 1.0}) {
        double tip = CANVAS / 2 + side * (CANVAS / 2 - TILEMARGIN - 10);
        cairo_move_to(cr, tip, SEAMY);
        cairo_line_to(cr, tip - side * 16, SEAMY - 13);
        cairo_line_to(cr, tip - side * 16, SEAMY + 13);
        cairo_close_path(cr);
        fillOutline(cr, hex(0xFFFFFF, 0.9), withAlpha(ink::OUTLINE, 0.6), 2.5);
    }
    // The ledge: grass over soil, to the tile's bottom.
    tileBand(cr, LEDGEY + GRASSDEPTH, bottom);
    source(cr, linear(0, LEDGEY + GRASSDEPTH, 0, bottom, {{0, SOIL}, {1, SOILDARK}}));
    cairo_fill(cr);
    tileBand(cr, LEDGEY, LEDGEY + GRASSDEPTH);
    source(cr, linear(0, LEDGEY, 0, LEDGEY + GRASSDEPTH, {{0, GRASS}, {1, GRASSDARK}}));
    cairo_fill(cr);
    cairo_move_to(cr, left, LEDGEY);
    cairo_line_to(cr, right, LEDGEY);
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintIcon(cairo_t* cr, const Rect& robot) {
    paintBackground(cr);
    // The robot's shadow on the grass, then the robot, centred and standing on the ledge.
    ellipse(cr, CANVAS / 2, LEDGEY + 2, 46, 6);
    set(cr, hex(0x10301A, 0.35));
    cairo_fill(cr);
    double s = ROBOTHEIGHT / robot.height;
    cairo_save(cr);
    cairo_translate(cr, CANVAS / 2 - (robot.x + robot.width / 2) * s,
                    LEDGEY + WHEELSINK - robot.bottom() * s);
    cairo_scale(cr, s, s);
    RobotPainter{cr, {}}.robot();
    cairo_restore(cr);
    // A shine just inside the top edge, then the outline.
    const double in = TILELINE;
    roundRect(cr, TILEMARGIN + in, TILEMARGIN + in, CANVAS - 2 * (TILEMARGIN + in),
              CANVAS - 2 * (TILEMARGIN + in), TILERADIUS - in);
    source(cr, linear(0, TILEMARGIN, 0, TILEMARGIN + 40, {{0, hex(0xFFFFFF, 0.4)}, {1, hex(0xFFFFFF, 0)}}));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    tilePath(cr);
    set(cr, ink::OUTLINE);
    cairo_set_line_width(cr, TILELINE);
    cairo_stroke(cr);
}

bool writePng(const std::string& path, int size, const Rect& robot, std::string& error) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, size / CANVAS, size / CANVAS);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    paintIcon(cr, robot);
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(s.get(), path.c_str()) == CAIRO_STATUS_SUCCESS) return true;
    error = "cannot write " + path;
    return false;
}

bool writeSvg(const std::string& path, const Rect& robot, std::string& error) {
    Surface s(cairo_svg_surface_create(path.c_str(), CANVAS, CANVAS));
    // In pixels, not Cairo's default points, so that the icon's own size is 256.
    cairo_svg_surface_set_document_unit(s.get(), CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(s.get());
    paintIcon(cr, robot);
    cairo_destroy(cr);
    cairo_surface_finish(s.get());
    if (cairo_surface_status(s.get()) == CAIRO_STATUS_SUCCESS) return true;
    error = "cannot write " + path;
    return false;
}

}  // namespace

bool writeIcons(const std::string& outDir, const std::string& name, std::string& error) {
    Rect robot;
    if (!robotExtents(robot, error)) return false;
    std::string base = outDir + "/" + name;
    for (int size : ICONSIZES) {
        if (!writePng(base + "-" + std::to_string(size) + ".png", size, robot, error)) return false;
    }
    return writeSvg(base + ".svg", robot, error);
}

}  // namespace halvo::bake
