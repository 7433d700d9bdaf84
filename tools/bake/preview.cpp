/*
 * Renders preview pictures of the game's art to PNG files: labelled sheets of sprites and clips, a
 * strip of consecutive frames, a sample stage and the select screen. Each writer first has
 * loadImages render the sprites and gives up if one has no painter, then draws on an ARGB32
 * surface, destroys the context and hands the surface to save. The drawing goes through Painter,
 * where tree draws a clip and then its placed children, clip draws a frame's parts, and part puts
 * one sprite image on the canvas. The two sheet writers place their cells before making the
 * surface, since its height comes out of that layout.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "assets/asset_library.h"
#include "assets/authored_layout.h"
#include "assets/clip_frames.h"
#include "assets/frame_art.h"
#include "sprite_render.h"

namespace halvo::bake {

namespace {

using Images = std::map<std::string, Surface, std::less<>>;

// A copy of an image with every pixel changed by `fn` (premultiplied ARGB).
Surface recolour(cairo_surface_t* img, const std::function<uint32_t(uint32_t)>& fn) {
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    // Cairo may still hold drawing it has not put into the pixels, so the source is flushed before
    // its memory is read directly.
    cairo_surface_flush(img);
    const unsigned char* src = cairo_image_surface_get_data(img);
    unsigned char* dst = cairo_image_surface_get_data(out.get());
    // Strides are in bytes and may include padding at the end of a row, so each image steps by its
    // own and only x is multiplied by the 4 bytes of a pixel.
    int ss = cairo_image_surface_get_stride(img), ds = cairo_image_surface_get_stride(out.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *reinterpret_cast<uint32_t*>(dst + y * ds + x * 4) =
                fn(*reinterpret_cast<const uint32_t*>(src + y * ss + x * 4));
    // The pixels were written behind Cairo's back; without this it could go on using what it had
    // cached for the surface.
    cairo_surface_mark_dirty(out.get());
    return out;
}

// Multiplies a premultiplied 0xAARRGGBB pixel by a tint packed as 0xRRGGBBAA. The colours are
// scaled by the tint's alpha as well as by their own multiplier, so the result stays
// premultiplied: 0xFF804020 under the tint 0xFF000080 becomes 0x80400000.
uint32_t tinted(uint32_t px, uint32_t rgba) {
    double tr = (rgba >> 24 & 0xFF) / 255.0, tg = (rgba >> 16 & 0xFF) / 255.0,
           tb = (rgba >> 8 & 0xFF) / 255.0, ta = (rgba & 0xFF) / 255.0;
    // No multiplier exceeds 1, so a channel stays within its 8 bits and cannot spill into its
    // neighbour when shifted back.
    auto ch = [&](int shift, double m) { return uint32_t(std::lround((px >> shift & 0xFF) * m)) << shift; };
    return ch(24, ta) | ch(16, tr * ta) | ch(8, tg * ta) | ch(0, tb * ta);
}

// The engine's powered tint: every colour multiplier 0 and offsets (255, 169, 0), alpha kept.
uint32_t powered(uint32_t px) {
    uint32_t a = px >> 24;
    // The offsets are scaled by alpha because the pixel is premultiplied: at alpha 128 red is 128
    // and green is 169 * 128 / 255 = 84. A clear pixel comes out as 0.
    return a << 24 | (255 * a / 255) << 16 | (169 * a / 255) << 8;
}

// Draws sprites, clips and trees of clips at the context's current transform. It owns neither the
// images nor the context, so both must outlive it.
struct Painter {
    const Images& images;
    cairo_t* cr;
    // While this is set each part is drawn in the powered colour and its own tint is ignored.
    bool flatOrange = false;

    void part(const SpritePart& p) {
        const SpriteDef* def = findSprite(p.sprite);
        // An unknown sprite is skipped. So is a part with a zero scale: a matrix that cannot be
        // inverted would put the context into an error state, and nothing drawn after it would
        // appear.
        if (!def || p.scaleX == 0 || p.scaleY == 0) return;
        // `at` throws if the sprite has no image, so the map has to be filled by loadImages before
        // any drawing.
        cairo_surface_t* img = images.at(def->name).get();
        // Declared outside the branches so that the recoloured copy lives to the end of the
        // method; `img` only borrows it.
        Surface recoloured;
        if (flatOrange) recoloured = recolour(img, powered);
        else if (p.tint != 0xFFFFFFFF) recoloured = recolour(img, [&](uint32_t px) { return tinted(px, p.tint); });
        if (recoloured) img = recoloured.get();
        Affine m = partTransform(p, *def);
        // Cairo orders the fields xx, yx, xy, yy, x0, y0, so a and b say where the x axis goes,
        // and c and d the y axis.
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_save(cr);
        cairo_transform(cr, &cm);
        // The images hold ATLASSCALE pixels to a sprite unit. Scaling here, inside the part's
        // transform, brings them back to units before the part is placed.
        cairo_scale(cr, 1 / ATLASSCALE, 1 / ATLASSCALE);
        // The clip bounds the paint below: with padded edges the source has no end, and the edge
        // pixels would otherwise run out over the whole canvas.
        cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(img), cairo_image_surface_get_height(img));
        cairo_clip(cr);
        cairo_set_source_surface(cr, img, 0, 0);
        // Filter and extend belong to the source pattern, which cairo_set_source_surface has just
        // created, so they have to be set after it and again for each part.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // As the atlas extrudes each sprite's edge pixels, so that stretched strips join.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, p.alpha);
        cairo_restore(cr);
    }

    // Draws one frame's own parts, without placed children. Parts go down in the order frameArt
    // lists them, later ones over earlier ones.
    void clip(std::string_view cls, int frame) {
        std::vector<SpritePart> parts;
        frameArt(cls, frame, "", parts);
        for (const auto& p : parts) part(p);
    }

    // A clip with the children its art places (handles only when asked), the robot's head
    // riding on its body at `headFrame`.
    void tree(std::string_view cls, int frame, bool handles = false, int headFrame = 1) {
        // The clip's own art goes first, so the children lie on top of it.
        clip(cls, frame);
        for (const AuthoredChild& c : authoredChildren(cls)) {
            std::string_view child = c.className;
            // A child without a class name has no art to draw. Names that start with "mod", and
            // "xMark", are what counts as a handle.
            if (child.empty() || (!handles && (child.starts_with("mod") || child == "xMark"))) continue;
            cairo_save(cr);
            double x = c.x, y = c.y, rot = c.rotation;
            // The pose for the body's frame replaces the head's authored position and rotation;
            // the authored scale still applies below.
            if (cls == "Player" && child == "PlayerHead") {
                HeadPose h = playerHeadPose(frame);
                x = h.x, y = h.y, rot = h.rotation;
            }
            // Cairo applies the last call first: the child is scaled, then turned about its own
            // origin, then moved into place. Changing the order would skew children with uneven
            // scales or shift their positions.
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rot * std::numbers::pi / 180);
            cairo_scale(cr, c.scaleX, c.scaleY);
            // Apart from the head, children are shown at their frame 1. The handles choice is
            // passed on to deeper levels, but `headFrame` is not.
            tree(child, child == "PlayerHead" ? headFrame : 1, handles);
            cairo_restore(cr);
        }
    }
};

// `y` is the text's baseline rather than its top, which is why callers add 9 to 11 to the top of a
// cell. The font and colour stay set on the context afterwards.
void label(cairo_t* cr, double x, double y, const std::string& text, double size = 10) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, 0.15, 0.17, 0.25);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

void checker(cairo_t* cr, double w, double h) {
    cairo_set_source_rgb(cr, 0.82, 0.85, 0.9);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.76, 0.79, 0.85);
    // Each row of squares is 16 high, and odd rows start 16 further right: the row at y = 0 has
    // squares at 0, 32, 64, the row at y = 16 at 16, 48, 80. Squares that pass the edge are cut
    // off by the surface.
    for (double y = 0; y < h; y += 16)
        for (double x = (int(y / 16) % 2) * 16; x < w; x += 32) cairo_rectangle(cr, x, y, 16, 16);
    cairo_fill(cr);
}

bool save(cairo_surface_t* s, const std::string& path, std::string& error) {
    if (cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS) return true;
    error = "cannot write " + path;
    return false;
}

// Fills the map for a Painter. A sprite without a painter fails the whole run rather than leaving
// a gap in the picture.
bool loadImages(Images& images, std::string& error) {
    std::string missing;
    images = renderAll(missing);
    if (missing.empty()) return true;
    error = "no painter for: " + missing;
    return false;
}

// One preview cell: a class at a frame, framed by its timeline's bounds.
struct Cell {
    // The tables below fill these fields by position: {"Wire", f, 1, false, true} is a powered
    // wire without handles, its head frame unused.
    std::string cls;
    int frame = 1;
    int headFrame = 1;
    bool handles = false;
    bool powered = false;
};

// The bounds belong to the class's whole timeline, not to the frame, so cells of one class are all
// the same size. The player's box is widened to take in at least x from -16 to 16 and y from -70
// to 0, and a class with empty bounds gets a 40 by 40 box so that its cell has a size.
Rect cellBounds(const Cell& c) {
    Rect b = AssetLibrary::timeline(c.cls).bounds;
    if (c.cls == "Player") b = b.united({-16, -70, 32, 70});
    if (b.empty()) b = {0, 0, 40, 40};
    return b;
}

}  // namespace

// Places the sprites in a first pass and draws them in a second, because the sheet's height is
// known only once the last row is placed.
bool writeSpriteSheet(const std::string& path, double scale, std::string& error) {
    Images images;
    if (!loadImages(images, error)) return false;
    const double W = 1600, GAP = 10, LABEL = 14;
    // Lay the sprites out in rows, in list order.
    struct Slot {
        const SpriteDef* def;
        double x, y;
    };
    std::vector<Slot> slots;
    double x = GAP, y = GAP, rowH = 0;
    for (const SpriteDef& d : spriteDefs()) {
        // A narrow sprite still takes 90 pixels of width, which leaves room for its name above it.
        double w = std::max(d.width * scale, 90.0), h = d.height * scale + LABEL;
        // Starts a new row when the sprite would pass the right edge: at x = 1450 a width of 180
        // reaches 1630, beyond 1600, so x returns to 10 and y moves down by the tallest cell of
        // the finished row plus the gap.
        if (x + w > W) x = GAP, y += rowH + GAP, rowH = 0;
        slots.push_back({&d, x, y});
        x += w + GAP;
        rowH = std::max(rowH, h);
    }
    // The last row's height has not been added to y yet, since only a wrap does that.
    double H = y + rowH + GAP;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(W), int(H)));
    cairo_t* cr = cairo_create(s.get());
    checker(cr, W, H);
    Painter paint{images, cr};
    for (const Slot& sl : slots) {
        label(cr, sl.x, sl.y + 10, sl.def->name);
        cairo_save(cr);
        cairo_translate(cr, sl.x, sl.y + LABEL);
        cairo_scale(cr, scale, scale);
        // A pale box marks the sprite's full extent, so empty margins in its art can be seen.
        cairo_rectangle(cr, 0, 0, sl.def->width, sl.def->height);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill(cr);
        // Placed at the sprite's own origin, so that the image lines up with the pale box.
        SpritePart p{sl.def->name, sl.def->originX, sl.def->originY};
        paint.part(p);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return save(s.get(), path, error);
}

// Collects the cells as rows, places them, then draws. Each entry of `rows` begins on a new line,
// and one too long for the sheet wraps within itself.
bool writeClipSheet(const std::string& path, double scale, std::string& error) {
    Images images;
    if (!loadImages(images, error)) return false;
    std::vector<std::vector<Cell>> rows;
    auto row = [&](std::string cls, std::initializer_list<int> frames) {
        rows.emplace_back();
        for (int f : frames) rows.back().push_back({cls, f});
    };
    row("BuildingBlock", {1, 3, 4, 5, 6, 7, 10, 13, 16, 18, 31, 34, 37, 40, 42, 50});
    row("Wire", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    rows.emplace_back();
    for (int f = 2; f <= 17; ++f) rows.back().push_back({"Wire", f, 1, false, true});
    row("BouncyBlock", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    rows.push_back({{"Switch", 1}, {"Switch", 10}, {"Battery", 1}, {"Tazer", 1}, {"Key", 1}, {"Key", 2},
                    {"Key", 3}, {"Key", 4}, {"Gate", 1}, {"Spark", 1}, {"Smoke", 1}, {"lavaDrop", 1},
                    {"particle", 1}, {"gateParticle", 1}});
    rows.push_back({{"BuildingBlock", 1, 1, true}, {"Gate", 1, 1, true}, {"Switch", 1, 1, true},
                    {"Enemy", 1, 1, true}, {"modMove", 1}, {"modScale", 1}, {"modRemove", 1}, {"xMark", 1}});
    row("PlayerHead", {1, 7, 14, 21, 22, 23, 24, 25, 26, 27, 32, 34, 36, 38, 45});
    using PF = PlayerFrames;
    // The head changes to frame 45 for body frames from HEADSQUINT up to, but not including,
    // PICKUP. writeStrip repeats this condition, so the two must be changed together.
    auto players = [&](std::initializer_list<int> frames) {
        rows.emplace_back();
        for (int f : frames) rows.back().push_back({"Player", f, f >= PF::HEADSQUINT && f < PF::PICKUP ? 45 : 1});
    };
    players({1, 8, 16, 24, 33, 37, 41, 43, 46, 50, 53, 74, 77, 80, 84, 90, 96});
    players({104, 108, 112, 116, 120, 126, 132, 150, 180, 181, 185, 190, 200, 215, 230, 252});
    players({253, 256, 259, 262, 265, 267, 269, 271, 273, 300, 330});
    row("Enemy", {1, 8, 12, 20, 21, 26, 28, 34, 52, 54, 56, 58, 62, 66, 69});
    row("Enemy", {70, 71, 72, 73, 74, 75, 76, 89, 91, 93, 95, 98, 102, 110, 120, 131, 132, 136, 140});
    rows.push_back({{"btn_moveLeft", 1}, {"btn_moveRight", 1}, {"btn_jumpLeft", 1}, {"btn_jumpRight", 1},
                    {"btn_carry", 1}});
    rows.push_back({{"tipLeft", 1}, {"tipRight", 1}, {"tipJumpLeft", 1}, {"tipJumpRight", 1}, {"tipPickup", 1}});
    rows.push_back({{"StageSelectBox", 1}, {"StageSelectBox", 2}, {"StageSelectBox", 3}, {"CreditsBtn", 1},
                    {"btn_music", 1}, {"btn_music", 2}, {"btn_sound", 1}, {"btn_sound", 2}, {"ResetBtn", 1},
                    {"ConfirmBtn", 1}, {"CancelBtn", 1}, {"btn_back", 1}, {"CheckBox", 1}, {"CheckBox", 2}});
    rows.push_back({{"EditorBtn", 1}, {"StagesButton", 1}, {"btnUpgrade", 1}, {"btnRestart", 1}, {"btnPlay", 1},
                    {"btnTrace", 1}, {"selector", 1}});
    rows.push_back({{"EditorWindow", 1}, {"ResetScreen", 1}});
    rows.push_back({{"EditorScreen", 1}, {"UserStagesScreen", 1}});

    const double GAP = 12, LABEL = 14, W = 2000;
    double y = GAP;
    struct Placed {
        Cell cell;
        double x, y;
        // The bounds used for the layout are kept for the drawing pass, so both work from the same
        // box.
        Rect b;
    };
    std::vector<Placed> placed;
    for (auto& r : rows) {
        double x = GAP, rowH = 0;
        for (auto& c : r) {
            Rect b = cellBounds(c);
            double w = std::max(b.width * scale, 70.0), h = b.height * scale + LABEL;
            if (x + w > W) x = GAP, y += rowH + GAP, rowH = 0;
            placed.push_back({c, x, y, b});
            x += w + GAP;
            rowH = std::max(rowH, h);
        }
        // This also adds a gap after the last row, so y ends as the full height of the sheet.
        y += rowH + GAP;
    }
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(W), int(y)));
    cairo_t* cr = cairo_create(s.get());
    checker(cr, W, y);
    for (const Placed& p : placed) {
        label(cr, p.x, p.y + 10, p.cell.cls.substr(0, 14) + " " + std::to_string(p.cell.frame), 9);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y + LABEL);
        cairo_scale(cr, scale, scale);
        // Comes after the scale, so it counts in the clip's units: bounds that start at (-16, -70)
        // are moved by (16, 70), which puts their top left corner at the cell's, just below the
        // label.
        cairo_translate(cr, -p.b.x, -p.b.y);
        Painter paint{images, cr, p.cell.powered};
        if (p.cell.handles && p.cell.cls != "Gate" && p.cell.cls != "Enemy") {
            paint.tree(p.cell.cls, p.cell.frame, true);
        } else {
            paint.tree(p.cell.cls, p.cell.frame, p.cell.handles, p.cell.headFrame);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return save(s.get(), path, error);
}

// Draws the frames `from` to `to`, both included, 20 to a row, with one box for all of them so
// that movement from frame to frame can be compared.
bool writeStrip(const std::string& path, std::string_view cls, int from, int to, double scale,
                std::string& error) {
    Images images;
    if (!loadImages(images, error)) return false;
    Cell probe{std::string(cls), from};
    Rect b = cellBounds(probe);
    // A range that runs backwards still gives one cell, showing `from`.
    int n = std::max(1, to - from + 1), perRow = 20;
    double cw = b.width * scale + 8, ch = b.height * scale + 20;
    // Rounds up: frames 10 to 30 are 21 cells, and (21 + 19) / 20 gives 2 rows.
    int rows = (n + perRow - 1) / perRow;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(cw * std::min(n, perRow)), int(ch * rows)));
    cairo_t* cr = cairo_create(s.get());
    checker(cr, cw * perRow, ch * rows);
    for (int i = 0; i < n; ++i) {
        int f = from + i;
        // Integer division picks the row: cell 21 stands in column 1 of row 1, both counted from
        // 0.
        double x = (i % perRow) * cw, y = (i / perRow) * ch;
        label(cr, x + 2, y + 11, std::to_string(f), 9);
        cairo_save(cr);
        cairo_translate(cr, x + 4, y + 16);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -b.x, -b.y);
        Painter paint{images, cr};
        using PF = PlayerFrames;
        paint.tree(cls, f, false, cls == "Player" && f >= PF::HEADSQUINT && f < PF::PICKUP ? 45 : 1);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return save(s.get(), path, error);
}

// Paints from back to front: backdrop, stage pieces, actors, effects, controls, a tip and finally
// the cover. Later calls lie over earlier ones, so their order is part of the picture.
bool writeScene(const std::string& path, double scale, std::string& error) {
    Images images;
    if (!loadImages(images, error)) return false;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(1024 * scale), int(912 * scale)));
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, scale, scale);
    Painter paint{images, cr};
    paint.clip("BgBox", 1);

    // A made-up stage, in engine coordinates (origin at canvas (512, 480)), cells of 40.
    struct Put {
        const char* cls;
        int frame;
        // The scales multiply the clip's own size, and entries that leave them out are drawn at 1.
        double x, y, sx = 1, sy = 1;
        bool powered = false;
    };
    const Put stage[] = {
        {"BuildingBlock", 1, -520, 160, 10, 3},  {"BuildingBlock", 1, -80, 200, 2, 2},
        {"BuildingBlock", 3, -120, 200, 1, 1},   {"BuildingBlock", 3, 0, 200, 2, 1},
        {"BuildingBlock", 1, 80, 160, 12, 3},    {"BuildingBlock", 1, -520, -80, 6, 2},
        {"BuildingBlock", 1, 40, -80, 12, 2},    {"BuildingBlock", 50, -40, -80, 2, 2},
        {"BuildingBlock", 50, -40, 0, 2, 2},     {"BuildingBlock", 18, -280, -240, 2, 2},
        {"BuildingBlock", 4, 200, 80, 1, 2},     {"BuildingBlock", 5, 360, 80, 1, 2},
        {"BuildingBlock", 1, -280, -160, 2, 1},  {"BuildingBlock", 6, 440, -160, 1, 2},
        {"BuildingBlock", 7, 480, -160, 1, 2},
        {"Wire", 12, 120, 120, 1, 1, true},      {"Wire", 7, 160, 120, 1, 1, true},
        {"Wire", 10, 200, 120, 1, 1},            {"Switch", 10, 80, 120},
        {"Wire", 7, 240, 120},                   {"Battery", 1, -400, 120},
        {"Key", 2, -360, 120},                   {"Tazer", 1, -320, 120},
        {"BouncyBlock", 1, -480, 120},           {"BouncyBlock", 5, -440, 120},
        {"Gate", 1, 240, -240, 2, 2},            {"Key", 3, 160, -120},
    };
    for (const Put& p : stage) {
        cairo_save(cr);
        // Moves from engine to canvas coordinates: the first block's (-520, 160) becomes (-8,
        // 640), a little off the left edge.
        cairo_translate(cr, 512 + p.x, 480 + p.y);
        cairo_scale(cr, p.sx, p.sy);
        // All the pieces share one Painter, so the flag is cleared again after each; otherwise the
        // actors and effects drawn later could turn orange too.
        paint.flatOrange = p.powered;
        paint.clip(p.cls, p.frame);
        paint.flatOrange = false;
        cairo_restore(cr);
    }
    // An `sx` of -1 makes the actor face the other way. The mirroring happens inside the rotation,
    // so `rot` tilts a mirrored actor in the same direction on the canvas. It calls tree, not
    // clip, because the player's head is a placed child.
    auto actor = [&](const char* cls, int frame, double x, double y, double sx, double rot, int head = 1) {
        cairo_save(cr);
        cairo_translate(cr, 512 + x, 480 + y);
        cairo_rotate(cr, rot * std::numbers::pi / 180);
        cairo_scale(cr, sx, 1);
        paint.tree(cls, frame, false, head);
        cairo_restore(cr);
    };
    actor("Player", 50, -200, 160, 1, 12);
    actor("Player", 1, 320, 160, -1, 0);
    actor("Player", 90, 120, -140, 1, -10);
    actor("Enemy", 75, 260, -80, 1, 0);
    actor("Enemy", 1, -460, -80, 1, 0);
    // The braced list needs one common type for its tuples, so the numbers are all written as
    // doubles.
    for (auto [cls, x, y, sc] : {std::tuple{"Spark", -150.0, 100.0, 2.0}, std::tuple{"Spark", -140.0, 90.0, 3.5},
                                 std::tuple{"Smoke", -170.0, 80.0, 0.8}, std::tuple{"lavaDrop", 20.0, 190.0, 1.5}}) {
        cairo_save(cr);
        cairo_translate(cr, 512 + x, 480 + y);
        cairo_scale(cr, sc, sc);
        paint.clip(cls, 1);
        cairo_restore(cr);
    }
    // These positions are already in canvas coordinates, so the engine origin is not added; the
    // controls are only raised by 200.
    for (const AuthoredChild& c : authoredChildren("PlayerControl")) {
        cairo_save(cr);
        cairo_translate(cr, c.x, c.y - 200);
        paint.clip(c.className, 1);
        cairo_restore(cr);
        // Ends the loop once the carry button is drawn, so children listed after it are left out.
        // The result depends on the authored order.
        if (std::string_view(c.name) == "btn_carry") break;
    }
    cairo_save(cr);
    cairo_translate(cr, 300, 330);
    paint.clip("tipLeft", 1);
    cairo_restore(cr);
    paint.clip("Cover", 1);
    cairo_destroy(cr);
    return save(s.get(), path, error);
}

bool writeMenu(const std::string& path, double scale, std::string& error) {
    Images images;
    if (!loadImages(images, error)) return false;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(1024 * scale), int(912 * scale)));
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, scale, scale);
    Painter paint{images, cr};
    paint.clip("BgBox", 1);
    cairo_translate(cr, 512, 480);  // the select screen's origin
    // Draws a clip with its children at a place on the screen and, if a text is given, writes it
    // over the clip in white.
    auto put = [&](const char* cls, int frame, double x, double y, const std::string& text = "") {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        paint.tree(cls, frame);
        if (!text.empty()) {
            cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, 22);
            cairo_text_extents_t e;
            cairo_text_extents(cr, text.c_str(), &e);
            // Centres the ink rather than the advance width: with a width of 20 and a bearing of 2
            // the pen starts at -12, so the ink runs from -10 to 10.
            cairo_move_to(cr, -e.width / 2 - e.x_bearing, 8);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_show_text(cr, text.c_str());
        }
        cairo_restore(cr);
    };
    // As the select screen lays its objects out; stage 4 as the current one, 5 on locked.
    for (int k = 1; k <= 20; ++k) {
        // Two rows of ten, centred on x = 0. Stage 12 has c = 1 and r = 1, which puts it at x =
        // -3.5 * 70 = -245 and y = 80 + 65 = 145.
        int c = (k - 1) % 10, r = (k - 1) / 10;
        put("StageSelectBox", k < 4 ? 1 : k == 4 ? 3 : 2, (c - 4.5) * 70, 80 + 65 * r, std::to_string(k));
    }
    put("ResetBtn", 1, 245, -50);
    put("CreditsBtn", 1, 385, 375, "61");
    put("EditorBtn", 1, -105, -50);
    put("StagesButton", 1, 35, -50);
    put("btn_music", 1, -245, -50);
    put("btn_sound", 2, -315, -50);
    // Of the authored children only these two names are drawn from here. The upgrade layer is
    // expanded by hand, adding its position to that of each of its children.
    for (const AuthoredChild& c : authoredChildren("StageSelect")) {
        std::string_view name = c.name;
        if (name == "check_editor") put(c.className, 2, c.x, c.y);
        if (name == "upgradeLayer")
            for (const AuthoredChild& u : authoredChildren("upgradeLayer")) put(u.className, 1, c.x + u.x, c.y + u.y);
    }
    // Drops the shift to the select screen's origin. The identity also removes the scale, which
    // has to be set again before the cover is drawn in canvas coordinates.
    cairo_identity_matrix(cr);
    cairo_scale(cr, scale, scale);
    paint.clip("Cover", 1);
    cairo_destroy(cr);
    return save(s.get(), path, error);
}

}  // namespace halvo::bake
