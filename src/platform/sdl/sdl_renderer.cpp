#include "platform/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>
#include <fstream>
#include <sstream>

#include "assets/asset_library.h"
#include "assets/sprites.h"
#include "platform/clip.h"
#include "platform/form.h"
#include "platform/sdl/data_paths.h"

namespace halvo {

namespace {

// A stand-in box's outline is its fill this much darker.
constexpr double OUTLINEDARKEN = 0.55;
// Captions are small and upright, and shown only where they fit inside the box.
constexpr int CAPTIONPIXELS = 11;
constexpr double CAPTIONMARGIN = 2;
// A raster's texture is kept this many frames after it was last drawn, so a raster hidden
// for a moment is not uploaded again.
constexpr uint64_t RASTERIDLEFRAMES = 30;

SDL_Color sdlColor(uint32_t rgba) {
    return {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
            static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
}

const int QUADINDICES[6] = {0, 1, 2, 0, 2, 3};

// A tint of white through the multipliers: what per-vertex modulation shows.
uint32_t modulation(const ColorTransform& ct, double alpha) {
    ColorTransform m = ct;
    m.redOffset = m.greenOffset = m.blueOffset = m.alphaOffset = 0;
    return applyColor(m, alpha, 0xFFFFFFFF);
}

}  // namespace

TreeRenderer::TreeRenderer(SDL_Renderer* renderer, SDL_Color clear)
    : renderer_(renderer), text_(renderer), clear_(clear) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxTextureWidth_ = info.max_texture_width;
        maxTextureHeight_ = info.max_texture_height;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    if (!loadAtlas()) std::cerr << "halvo: no baked art found; drawing plain boxes\n";
}

SDL_Texture* TreeRenderer::silhouette(Page& page) { return page.silhouette; }

namespace {

// The page's pixels turned white, alpha kept, as a texture that adds what it is tinted with.
// Whitens `surface` (ABGR8888: R, G, B, A in memory order on every machine) in place.
SDL_Texture* whiteSilhouette(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
    }
    SDL_UnlockSurface(surface);
    SDL_Texture* white = SDL_CreateTextureFromSurface(renderer, surface);
    if (white) {
        SDL_SetTextureScaleMode(white, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(white, SDL_BLENDMODE_ADD);
    }
    return white;
}

}  // namespace

bool TreeRenderer::loadAtlas() {
    // The pages are read from the folder the index is found in, so the two always match.
    std::string dir = findDataDir("atlas.txt");
    if (dir.empty()) return false;
    std::ifstream in(dir + "atlas.txt");
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    atlas_ = AtlasIndex::parse(text.str());
    for (int i = 0; i < atlas_.pageCount; ++i) {
        std::string path = dir + "atlas" + std::to_string(i) + ".png";
        // A page is the largest thing the game holds, so its pixels are decoded once, go
        // into both textures and are let go; a PNG with alpha decodes as ABGR8888 already.
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (surface && surface->format->format != SDL_PIXELFORMAT_ABGR8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(surface);
            surface = converted;
        }
        if (!surface) {
            std::cerr << "halvo: cannot load " << path << ": " << IMG_GetError() << '\n';
            for (Page& p : pages_) {
                if (p.texture) SDL_DestroyTexture(p.texture);
                if (p.silhouette) SDL_DestroyTexture(p.silhouette);
            }
            pages_.clear();
            return false;
        }
        Page page;
        page.width = surface->w;
        page.height = surface->h;
        page.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        if (page.texture) {
            SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeLinear);
            page.silhouette = whiteSilhouette(renderer_, surface);
        }
        SDL_FreeSurface(surface);
        pages_.push_back(page);
    }
    return !pages_.empty();
}

TreeRenderer::~TreeRenderer() {
    for (auto& p : pages_) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.silhouette) SDL_DestroyTexture(p.silhouette);
    }
    for (auto& [r, t] : rasters_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.recoloured) SDL_DestroyTexture(t.recoloured);
    }
    if (still_) SDL_DestroyTexture(still_);
}

void TreeRenderer::draw(const Node& root) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    items_.clear();
    forms_.clear();
    walkDrawTree(root, [&](const Node& node, const DrawState& s) {
        items_.push_back({&node, s, drawHash(node, s)});
        if (auto* form = dynamic_cast<const Form*>(&node)) forms_.emplace_back(form, s);
    });
    std::size_t start = software_ ? drawStillStart() : 0;
    if (start == 0) {
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_RenderClear(renderer_);
    }
    for (std::size_t i = start; i < items_.size(); ++i) drawItem(items_[i]);
    if (clipping_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    dropUnusedRasters();
    text_.endFrame();
    ++frame_;
}

void TreeRenderer::applyClip(const DrawState& s) {
    if (s.clipped) {
        // Whole pixels, rounded outwards so a fitted canvas keeps its edge rows.
        int l = static_cast<int>(std::floor(s.clip.x)), t = static_cast<int>(std::floor(s.clip.y));
        SDL_Rect want{l, t, static_cast<int>(std::ceil(s.clip.right())) - l,
                      static_cast<int>(std::ceil(s.clip.bottom())) - t};
        if (!clipping_ || want.x != clipRect_.x || want.y != clipRect_.y || want.w != clipRect_.w ||
            want.h != clipRect_.h) {
            SDL_RenderSetClipRect(renderer_, &want);
            clipRect_ = want;
            clipping_ = true;
        }
    } else if (clipping_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipping_ = false;
    }
}

void TreeRenderer::drawItem(const Item& item) {
    applyClip(item.state);
    const Node& node = *item.node;
    const DrawState& s = item.state;
    if (auto* c = dynamic_cast<const Clip*>(&node)) {
        drawClipLook(*c, s);
    } else if (auto* r = dynamic_cast<const Raster*>(&node)) {
        drawRaster(*r, s);
    } else if (auto* l = dynamic_cast<const Label*>(&node)) {
        drawLabel(*l, s);
    } else if (auto* sh = dynamic_cast<const Shape*>(&node)) {
        drawShape(*sh, s);
    }
}

std::size_t TreeRenderer::drawStillStart() {
    std::vector<uint64_t> hashes;
    hashes.reserve(items_.size());
    for (const Item& it : items_) hashes.push_back(it.hash);
    auto common = [&](const std::vector<uint64_t>& other) {
        std::size_t n = 0;
        while (n < hashes.size() && n < other.size() && hashes[n] == other[n]) ++n;
        return n;
    };
    // The start that has stood still over the last two frames is worth keeping drawn.
    std::size_t stillNow = common(lastHashes_);
    std::size_t keep = std::min(stillNow, stillBefore_);
    stillBefore_ = stillNow;
    lastHashes_ = hashes;

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    bool sized = still_ && w == stillWidth_ && h == stillHeight_;
    std::size_t held = stillHashes_.size();
    bool holds = sized && held > 0 && common(stillHashes_) == held;
    if (holds && keep <= held) {
        SDL_RenderCopy(renderer_, still_, nullptr, nullptr);
        return held;
    }
    stillHashes_.clear();
    if (keep == 0) return 0;
    if (!sized) {
        if (still_) SDL_DestroyTexture(still_);
        still_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        stillWidth_ = w, stillHeight_ = h;
        if (!still_) return 0;
        SDL_SetTextureBlendMode(still_, SDL_BLENDMODE_NONE);
    }
    if (SDL_SetRenderTarget(renderer_, still_) != 0) return 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < keep; ++i) drawItem(items_[i]);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, still_, nullptr, nullptr);
    stillHashes_.assign(hashes.begin(), hashes.begin() + static_cast<std::ptrdiff_t>(keep));
    return keep;
}

void TreeRenderer::drawClipLook(const Clip& clip, const DrawState& s) {
    if (pages_.empty() || !hasFrameArt(clip.className())) {
        drawStandIn(clip, s);
        return;
    }
    frameArt(clip.className(), clip.currentFrame(), clip.currentLabel(), parts_);
    for (const SpritePart& part : parts_) drawPart(part, s);
}

void TreeRenderer::drawPart(const SpritePart& part, const DrawState& s) {
    const SpriteDef* def = findSprite(part.sprite);
    const AtlasEntry* at = atlas_.find(part.sprite);
    if (!def || !at || at->page < 0 || at->page >= static_cast<int>(pages_.size())) return;
    Page& page = pages_[at->page];
    if (!page.texture || page.width <= 0 || page.height <= 0) return;
    Quad q = quadCorners(s.transform * partTransform(part, *def), {0, 0, def->width, def->height});
    float u0 = float(at->x) / page.width, v0 = float(at->y) / page.height;
    float u1 = float(at->x + at->w) / page.width, v1 = float(at->y + at->h) / page.height;
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const SDL_Rect src{at->x, at->y, at->w, at->h};
    auto quad = [&](SDL_Texture* t, SDL_Color c) {
        if (copyQuad(t, &src, q, c)) return;
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return;
            v[i] = {{float(q[i].x), float(q[i].y)}, c, uv[i]};
        }
        SDL_RenderGeometry(renderer_, t, v, 4, QUADINDICES, 6);
    };
    double alpha = s.alpha * part.alpha * s.color.alphaMultiplier;
    auto channel = [&](int shift, double mult) {
        return std::clamp(((part.tint >> shift) & 0xFF) / 255.0 * mult, 0.0, 1.0);
    };
    double partAlpha = std::clamp(alpha * (part.tint & 0xFF) / 255.0, 0.0, 1.0);
    if (partAlpha <= 0) return;
    const ColorTransform& ct = s.color;
    // The sprite through the multipliers, then the offsets added over its silhouette.
    auto byte = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    quad(page.texture, {byte(channel(24, ct.redMultiplier)), byte(channel(16, ct.greenMultiplier)),
                        byte(channel(8, ct.blueMultiplier)), byte(partAlpha)});
    if (ct.redOffset > 0 || ct.greenOffset > 0 || ct.blueOffset > 0) {
        if (SDL_Texture* white = silhouette(page)) quad(white, {byte(ct.redOffset / 255), byte(ct.greenOffset / 255),
                               byte(ct.blueOffset / 255), byte(partAlpha)});
    }
}

void TreeRenderer::drawStandIn(const Clip& clip, const DrawState& s) {
    const Rect& bounds = clip.timeline().bounds;
    if (bounds.empty()) return;
    StandInLook look = AssetLibrary::standIn(clip.className(), clip.currentLabel());
    if (look.invisible) return;
    uint32_t fill = applyColor(s.color, s.alpha, look.fill);
    if ((fill & 0xFF) == 0) return;
    Quad q = quadCorners(s.transform, bounds);
    fillQuad(q, fill);
    outlineQuad(q, darkenColor(fill, OUTLINEDARKEN));
    if (!look.caption.empty()) drawCaption(look.caption, s.transform.applyBounds(bounds), fill);
}

void TreeRenderer::drawCaption(const std::string& caption, const Rect& box, uint32_t fill) {
    if (box.width < CAPTIONPIXELS * 2 || box.height < CAPTIONPIXELS + CAPTIONMARGIN * 2) return;
    TextCache::Text t = text_.get(caption, CAPTIONPIXELS, false, true);
    if (!t.texture || t.width + CAPTIONMARGIN * 2 > box.width ||
        t.height + CAPTIONMARGIN * 2 > box.height) {
        return;
    }
    // Dark text on a light box and light text on a dark one, as opaque as the box.
    double luma = 0.299 * (fill >> 24) + 0.587 * ((fill >> 16) & 0xFF) + 0.114 * ((fill >> 8) & 0xFF);
    uint32_t ink = (luma > 140 ? 0x202020'00u : 0xF4F4F4'00u) | (fill & 0xFF);
    // Whole pixels keep the glyphs sharp.
    double x = std::round(box.x + (box.width - t.width) / 2);
    double y = std::round(box.y + (box.height - t.height) / 2);
    textureQuad(t.texture, quadCorners({}, {x, y, double(t.width), double(t.height)}), ink);
}

void TreeRenderer::drawRaster(const Raster& raster, const DrawState& s) {
    if (raster.width <= 0 || raster.height <= 0 ||
        raster.pixels.size() < std::size_t(raster.width) * std::size_t(raster.height)) {
        return;
    }
    bool recoloured = false;
    SDL_Texture* t = rasterTexture(raster, s.color, recoloured);
    if (!t) return;
    uint32_t tint = recoloured ? applyColor({}, s.alpha, 0xFFFFFFFF) : modulation(s.color, s.alpha);
    if ((tint & 0xFF) == 0) return;
    textureQuad(t, quadCorners(s.transform, raster.contentBounds()), tint);
}

void TreeRenderer::drawLabel(const Label& label, const DrawState& s) {
    if (label.text.empty() || !(label.size > 0)) return;
    // Rendered at the size it shows at, so the glyphs are crisp at any window size.
    double shown = label.size * verticalScale(s.transform);
    if (!std::isfinite(shown) || shown < 1) return;
    int pixels = static_cast<int>(std::lround(std::min(shown, double(TextCache::MAXPIXELS))));
    TextCache::Text t = text_.get(label.text, pixels, label.bold, label.centred);
    if (!t.texture) return;
    uint32_t ink = applyColor(s.color, s.alpha, label.rgba);
    if ((ink & 0xFF) == 0) return;
    // Units per texture pixel: the texture was made `pixels` high for a text `size` high.
    double k = label.size / std::clamp(pixels, TextCache::MINPIXELS, TextCache::MAXPIXELS);
    double w = t.width * k, h = t.height * k;
    Rect r{label.centred ? -w / 2 : 0, 0, w, h};
    textureQuad(t.texture, quadCorners(s.transform, r), ink);
}

void TreeRenderer::drawShape(const Shape& shape, const DrawState& s) {
    const Affine& m = s.transform;
    // Line widths scale with the node, but never thinner than a pixel, so guides stay seen.
    double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    for (const Shape::Item& it : shape.items) {
        uint32_t c = applyColor(s.color, s.alpha, it.rgba);
        if ((c & 0xFF) == 0) continue;
        if (it.line) {
            double w = std::max(1.0, it.width * scale);
            if (!std::isfinite(w)) continue;
            fillQuad(lineQuad(m.apply({it.x0, it.y0}), m.apply({it.x1, it.y1}), w), c);
        } else {
            double l = std::min(it.x0, it.x1), t = std::min(it.y0, it.y1);
            fillQuad(quadCorners(m, {l, t, std::abs(it.x1 - it.x0), std::abs(it.y1 - it.y0)}), c);
        }
    }
}

void TreeRenderer::fillQuad(const Quad& q, uint32_t rgba) {
    SDL_Vertex v[4];
    SDL_Color c = sdlColor(rgba);
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return;
        v[i] = {{float(q[i].x), float(q[i].y)}, c, {0, 0}};
    }
    SDL_RenderGeometry(renderer_, nullptr, v, 4, QUADINDICES, 6);
}

bool TreeRenderer::copyQuad(SDL_Texture* t, const SDL_Rect* src, const Quad& q, SDL_Color c) {
    if (!software_) return false;
    for (const Point& p : q) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    double e1x = q[1].x - q[0].x, e1y = q[1].y - q[0].y;  // along the top edge
    double e2x = q[3].x - q[0].x, e2y = q[3].y - q[0].y;  // down the left edge
    // Upright only: a turned copy leaves gaps a pixel wide where turned edges meet.
    if (e1y != 0 || e2x != 0 || !(e2y > 0) || e1x == 0) return false;
    bool mirrored = e1x < 0;
    double w = std::abs(e1x), h = e2y;
    double left = std::min(q[0].x, q[1].x);
    // Edges on whole pixels, each rounded on its own: two pieces that meet in the tree (the
    // halves' ground at the seam, a panel's parts) meet on the screen too, with no pixel of
    // sky between them, at any window scale.
    // An edge reached two ways can land a hair either side of a half pixel; both round down.
    auto snap = [](double v) { return std::floor(v + 0.5 - 1e-6); };
    double x0 = snap(left), x1 = snap(left + w);
    double y0 = snap(q[0].y), y1 = snap(q[0].y + h);
    if (x1 <= x0 || y1 <= y0) return true;  // smaller than a pixel: nothing shows
    SDL_FRect dst{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    SDL_RenderCopyExF(renderer_, t, src, &dst, 0, nullptr, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return true;
}

void TreeRenderer::textureQuad(SDL_Texture* t, const Quad& q, uint32_t rgbaTint) {
    static const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex v[4];
    SDL_Color c = sdlColor(rgbaTint);
    if (copyQuad(t, nullptr, q, c)) return;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(q[i].x) || !std::isfinite(q[i].y)) return;
        v[i] = {{float(q[i].x), float(q[i].y)}, c, uv[i]};
    }
    SDL_RenderGeometry(renderer_, t, v, 4, QUADINDICES, 6);
}

void TreeRenderer::outlineQuad(const Quad& q, uint32_t rgba) {
    // One screen pixel wide, whatever the box's scale, just inside its edges.
    Point centre{(q[0].x + q[2].x) / 2, (q[0].y + q[2].y) / 2};
    Quad in;
    for (int i = 0; i < 4; ++i) {
        double dx = centre.x - q[i].x, dy = centre.y - q[i].y, len = std::hypot(dx, dy);
        double k = len > 1 ? 0.5 / len : 0;
        in[i] = {q[i].x + dx * k, q[i].y + dy * k};
    }
    for (int i = 0; i < 4; ++i) fillQuad(lineQuad(in[i], in[(i + 1) % 4], 1), rgba);
}

SDL_Texture* TreeRenderer::rasterTexture(const Raster& raster, const ColorTransform& ct,
                                         bool& recoloured) {
    RasterTexture& e = rasters_[&raster];
    e.lastUsed = frame_;
    // The same node with other pixels (or a new node where a dead one was) needs a new texture.
    if (e.width != raster.width || e.height != raster.height || e.data != raster.pixels.data()) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        if (e.recoloured) SDL_DestroyTexture(e.recoloured);
        e.texture = makeTexture(raster, nullptr);
        e.recoloured = nullptr;
        e.width = raster.width;
        e.height = raster.height;
        e.data = raster.pixels.data();
        e.smoothing = raster.smoothing;
    }
    SDL_ScaleMode mode = raster.smoothing ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (e.smoothing != raster.smoothing) {
        e.smoothing = raster.smoothing;
        if (e.texture) SDL_SetTextureScaleMode(e.texture, mode);
        if (e.recoloured) SDL_SetTextureScaleMode(e.recoloured, mode);
    }
    recoloured = !colorIsModulation(ct);
    if (!recoloured) return e.texture;
    if (!e.recoloured || !(e.recolouredWith == ct)) {
        if (e.recoloured) SDL_DestroyTexture(e.recoloured);
        e.recoloured = makeTexture(raster, &ct);
        e.recolouredWith = ct;
    }
    return e.recoloured;
}

SDL_Texture* TreeRenderer::makeTexture(const Raster& raster, const ColorTransform* ct) {
    if ((maxTextureWidth_ > 0 && raster.width > maxTextureWidth_) ||
        (maxTextureHeight_ > 0 && raster.height > maxTextureHeight_)) {
        if (!warnedTooLarge_) {
            std::cerr << "halvo: a raster of " << raster.width << "x" << raster.height
                      << " is beyond the renderer's texture size\n";
            warnedTooLarge_ = true;
        }
        return nullptr;
    }
    // RGBA8888 is a packed 0xRRGGBBAA word per pixel, the rasters' own layout.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888,
                                       SDL_TEXTUREACCESS_STATIC, raster.width, raster.height);
    if (!t) return nullptr;
    if (ct) {
        std::vector<uint32_t> px(raster.pixels.begin(),
                                 raster.pixels.begin() + std::size_t(raster.width) * raster.height);
        for (uint32_t& p : px) p = applyColor(*ct, 1, p);
        SDL_UpdateTexture(t, nullptr, px.data(), raster.width * 4);
    } else {
        SDL_UpdateTexture(t, nullptr, raster.pixels.data(), raster.width * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, raster.smoothing ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

void TreeRenderer::dropUnusedRasters() {
    std::erase_if(rasters_, [&](auto& kv) {
        if (frame_ - kv.second.lastUsed < RASTERIDLEFRAMES) return false;
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
        if (kv.second.recoloured) SDL_DestroyTexture(kv.second.recoloured);
        return true;
    });
}

}  // namespace halvo
