#pragma once
// Draws the display tree with an SDL renderer: clips by their looks, rasters as textures,
// labels with the game's font and shapes as flat quads. It only reads the tree.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "assets/atlas_index.h"
#include "assets/frame_art.h"
#include "platform/draw_walk.h"
#include "platform/sdl/sdl_text.h"

namespace halvo {

class Clip;
class Form;
class Label;
class Raster;
class Shape;

class TreeRenderer {
public:
    // `clear` is what the frame holds before anything is drawn: the window's bars.
    TreeRenderer(SDL_Renderer* renderer, SDL_Color clear);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // Clears the frame and draws `root` and everything under it.
    void draw(const Node& root);
    // The forms met in the last drawing, with where they go; they are drawn by SdlForms.
    const std::vector<std::pair<const Form*, DrawState>>& forms() const { return forms_; }
    // The game's font, or empty when it was not found.
    const std::string& fontPath() const { return text_.fontPath(false); }

private:
    // A node to draw, in drawing order, with what it draws.
    struct Item {
        const Node* node;
        DrawState state;
        uint64_t hash;
    };
    void drawItem(const Item& item);
    // The software renderer draws every pixel on the CPU, so the start of the drawing list
    // that stands still (the sky, the earth while the halves rest) is kept drawn in a
    // texture and copied in one go. Draws it, from the texture or into it anew, and returns
    // how many items it drew.
    std::size_t drawStillStart();
    void applyClip(const DrawState& s);
    // How a clip's current frame looks: its parts from the baked atlas, or a stand-in box
    // for a class the art does not cover (or when the atlas could not be loaded).
    void drawClipLook(const Clip& clip, const DrawState& s);
    void drawStandIn(const Clip& clip, const DrawState& s);
    void drawPart(const SpritePart& part, const DrawState& s);
    // Loads atlas.txt and its pages from the data folder (see data_paths.h); false when missing.
    bool loadAtlas();
    void drawRaster(const Raster& raster, const DrawState& s);
    void drawLabel(const Label& label, const DrawState& s);
    void drawShape(const Shape& shape, const DrawState& s);

    void fillQuad(const Quad& q, uint32_t rgba);
    void textureQuad(SDL_Texture* t, const Quad& q, uint32_t rgbaTint);
    // Draws `src` of `t` (all of it when null) onto a quad that is an upright rectangle,
    // mirrored at most, as a plain copy: the software renderer copies many times faster
    // than it draws triangles. False, drawing nothing, when that does not apply.
    bool copyQuad(SDL_Texture* t, const SDL_Rect* src, const Quad& q, SDL_Color c);
    void outlineQuad(const Quad& q, uint32_t rgba);
    void drawCaption(const std::string& caption, const Rect& box, uint32_t fill);

    std::vector<std::pair<const Form*, DrawState>> forms_;

    struct RasterTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        const uint32_t* data = nullptr;  // the pixels it was made from, to see a replacement
        bool smoothing = false;
        // A copy with a colour transform applied, for transforms a tint cannot show.
        SDL_Texture* recoloured = nullptr;
        ColorTransform recolouredWith;
        uint64_t lastUsed = 0;
    };
    SDL_Texture* rasterTexture(const Raster& raster, const ColorTransform& ct, bool& recoloured);
    SDL_Texture* makeTexture(const Raster& raster, const ColorTransform* ct);
    // Lets go of the textures of rasters no longer drawn (gone, or hidden a while).
    void dropUnusedRasters();

    SDL_Renderer* renderer_;
    TextCache text_;
    AtlasIndex atlas_;
    // Each page as drawn, and as a white silhouette with the same alpha, which shows the
    // offsets of a colour transform (a powered wire's flat orange) by adding them on top.
    // Both are made at load; no copy of the pixels is kept.
    struct Page {
        SDL_Texture* texture = nullptr;
        SDL_Texture* silhouette = nullptr;  // null when it could not be made
        int width = 0, height = 0;          // the page's own, as baked
    };
    SDL_Texture* silhouette(Page& page);
    std::vector<Page> pages_;
    std::vector<SpritePart> parts_;
    std::map<const Raster*, RasterTexture> rasters_;
    int maxTextureWidth_ = 0, maxTextureHeight_ = 0;  // 0: no limit
    bool software_ = false;  // drawing with SDL's software renderer
    SDL_Color clear_;
    std::vector<Item> items_;
    std::vector<uint64_t> lastHashes_;    // the items of the frame before
    std::size_t stillBefore_ = 0;         // how long the list's still start was then
    SDL_Texture* still_ = nullptr;        // the still start, drawn
    std::vector<uint64_t> stillHashes_;   // the items it holds
    int stillWidth_ = 0, stillHeight_ = 0;
    // Where drawing is clipped now, if anywhere.
    bool clipping_ = false;
    SDL_Rect clipRect_{};
    bool warnedTooLarge_ = false;
    uint64_t frame_ = 1;
};

}  // namespace halvo
