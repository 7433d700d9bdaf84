/*
 * Class names lead to look functions in a table filled once, on first use, and frameArt runs the
 * one it finds for the requested frame. The bounds functions measure the parts that come out
 * through partTransform, so they follow the same looks. The helpers in `art` serve the look
 * functions: they append parts to a list, and one finished look can be fetched and posed inside
 * another.
 */
#include "assets/frame_art.h"

#include "assets/art_kit.h"

namespace halvo {

namespace {

const art::LookTable& table() {
    static const art::LookTable t = [] {
        art::LookTable t;
        art::pieceLooks(t);
        art::robotLooks(t);
        art::monsterLooks(t);
        art::effectLooks(t);
        art::controlLooks(t);
        art::editorLooks(t);
        art::menuLooks(t);
        return t;
    }();
    return t;
}

// With y growing down, 90 takes (1, 0) to (0, 1), a clockwise turn; zero skips the trigonometry
// and its rounding.
Affine rotated(double degrees) {
    if (degrees == 0) return {};
    double r = degrees * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

}  // namespace

void frameArt(std::string_view className, int frame, std::string_view /*label*/,
              std::vector<SpritePart>& out) {
    out.clear();
    auto it = table().looks.find(className);
    if (it != table().looks.end()) it->second(frame, out);
}

bool hasFrameArt(std::string_view className) { return table().looks.count(className) > 0; }

std::vector<std::string_view> frameArtClasses() {
    std::vector<std::string_view> names;
    for (const auto& [name, look] : table().looks) names.push_back(name);
    return names;
}

// Scaling comes before turning, so it acts along the sprite's own axes, and the sprite's origin
// lands exactly on (x, y).
Affine partTransform(const SpritePart& p, const SpriteDef& def) {
    Affine t{1, 0, 0, 1, p.x, p.y};
    Affine s{p.scaleX, 0, 0, p.scaleY, 0, 0};
    Affine o{1, 0, 0, 1, -def.originX, -def.originY};
    return t * rotated(p.rotation) * s * o;
}

Rect partsBounds(const std::vector<SpritePart>& parts) {
    Rect r;
    for (const auto& p : parts) {
        const SpriteDef* def = findSprite(p.sprite);
        if (!def || p.scaleX == 0 || p.scaleY == 0) continue;
        Rect box = partTransform(p, *def).applyBounds({0, 0, def->width, def->height});
        // A sprite squeezed flat in one direction still marks where it is.
        if (box.width <= 0) box.width = 1e-9;
        if (box.height <= 0) box.height = 1e-9;
        r = r.united(box);
    }
    return r;
}

Rect artBounds(std::string_view className, int frameCount) {
    Rect r;
    std::vector<SpritePart> parts;
    for (int f = 1; f <= frameCount; ++f) {
        frameArt(className, f, "", parts);
        r = r.united(partsBounds(parts));
    }
    return r;
}

namespace art {

// `src` must not be `out`, since appending would invalidate the loop. The scale is uniform because
// a part holds only a turn and two scales, which cannot express the shear that uneven scaling of a
// turned part would give.
void place(Parts& out, const Parts& src, double x, double y, double scale, double rotation,
           bool mirror, double alpha) {
    double m = mirror ? -1 : 1;
    Affine outer = Affine{1, 0, 0, 1, x, y} * rotated(rotation) * Affine{scale * m, 0, 0, scale, 0, 0};
    for (SpritePart p : src) {
        Point at = outer.apply({p.x, p.y});
        p.x = at.x;
        p.y = at.y;
        // Mirroring reverses a part's own turn: one at 30 placed with rotation 10 ends at 40, or
        // at -20 when mirrored.
        p.rotation = rotation + m * p.rotation;
        p.scaleX *= scale * m;
        p.scaleY *= scale;
        p.alpha *= alpha;
        out.push_back(p);
    }
}

void ninePatch(Parts& out, double x, double y, double w, double h, double alpha, uint32_t tint) {
    constexpr double C = 24, E = 8;  // the corner's size and the edge strip's length
    // A width of 100 leaves 52 between the corners, so sx is 6.5; at 48 or less the middle is
    // dropped and the corners meet or overlap.
    double sx = std::max(0.0, w - 2 * C) / E, sy = std::max(0.0, h - 2 * C) / E;
    if (sx > 0 && sy > 0) add(out, "panel_fill", x + C, y + C, sx, sy, 0, alpha, tint);
    if (sx > 0) {
        add(out, "panel_edge", x + C, y, sx, 1, 0, alpha, tint);
        add(out, "panel_edge", x + w - C, y + h, sx, 1, 180, alpha, tint);
    }
    if (sy > 0) {
        add(out, "panel_edge", x + w, y + C, sy, 1, 90, alpha, tint);
        add(out, "panel_edge", x, y + h - C, sy, 1, 270, alpha, tint);
    }
    add(out, "panel_corner", x, y, 1, 1, 0, alpha, tint);
    add(out, "panel_corner", x + w, y, 1, 1, 90, alpha, tint);
    add(out, "panel_corner", x + w, y + h, 1, 1, 180, alpha, tint);
    add(out, "panel_corner", x, y + h, 1, 1, 270, alpha, tint);
}

// Goes through the table, so call it while a look is being drawn, never while the table is being
// filled: re-entering a static's initialiser is undefined.
Parts lookOf(std::string_view className, int frame) {
    Parts p;
    frameArt(className, frame, "", p);
    return p;
}

}  // namespace art

}  // namespace halvo
