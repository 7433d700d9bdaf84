/*
 * Renders strings into white SDL textures and keeps them in a map keyed by the cut text, clamped
 * size, weight and alignment, so asking again finds the same texture. get() stamps each text it
 * serves with the frame number; endFrame() drops texts with an older stamp and then advances the
 * number, so it belongs after a frame's drawing. Textures stay owned by the cache, so a caller
 * must not destroy one or hold it past the frame.
 */
#include "platform/sdl/sdl_text.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/sdl/data_paths.h"

namespace halvo {

namespace {

constexpr const char* REGULARFONT = "DejaVuSans.ttf";
constexpr const char* BOLDFONT = "DejaVuSans-Bold.ttf";
// Where Debian's fonts-dejavu-core puts the font, when the build's copy is not beside us.
constexpr const char* SYSTEMFONTDIR = "/usr/share/fonts/truetype/dejavu/";
// A font size not used for this many frames is closed; a resize leaves sizes behind.
constexpr uint64_t FONTIDLEFRAMES = 300;

bool readable(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

std::string findFont(const char* name) {
    if (std::string p = findDataFile(name); !p.empty()) return p;
    std::string p = std::string(SYSTEMFONTDIR) + name;
    return readable(p) ? p : std::string();
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    // SDL_ttf is shut down in the destructor only if it was started here; one already running is
    // used and left running.
    ownsTtf_ = TTF_WasInit() == 0;
    ttfReady_ = !ownsTtf_ || TTF_Init() == 0;
    ownsTtf_ = ownsTtf_ && ttfReady_;
    if (!ttfReady_) std::cerr << "halvo: no text: " << TTF_GetError() << '\n';
    regularPath_ = findFont(REGULARFONT);
    boldPath_ = findFont(BOLDFONT);
    if (regularPath_.empty()) std::cerr << "halvo: no text: " << REGULARFONT << " not found\n";
    if (boldPath_.empty()) boldPath_ = regularPath_;
}

TextCache::~TextCache() {
    for (auto& [key, e] : texts_) {
        // The renderer must still exist here, because SDL destroys a renderer's textures along
        // with it.
        if (e.text.texture) SDL_DestroyTexture(e.text.texture);
    }
    for (auto& [key, f] : fonts_) {
        if (f.font) TTF_CloseFont(f.font);
    }
    if (ownsTtf_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixels, bool bold) {
    auto& f = fonts_[{pixels, bold}];
    f.lastUsed = frame_;
    if (!f.tried && ttfReady_ && !fontPath(bold).empty()) {
        f.tried = true;
        f.font = TTF_OpenFont(fontPath(bold).c_str(), pixels);
    }
    return f.font;
}

TextCache::Text TextCache::get(const std::string& text, int pixels, bool bold, bool centred) {
    pixels = std::clamp(pixels, MINPIXELS, MAXPIXELS);
    std::string shown = text.size() > MAXTEXTBYTES ? text.substr(0, MAXTEXTBYTES) : text;
    auto key = std::make_tuple(shown, pixels, bold, centred);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        // Only the text is stamped, not its font: a font whose texts are all cached ages and may
        // be closed, which leaves the finished textures untouched.
        it->second.lastUsed = frame_;
        return it->second.text;
    }
    Entry e;
    e.lastUsed = frame_;
    TTF_Font* f = shown.empty() ? nullptr : font(pixels, bold);
    if (f) {
        TTF_SetFontWrappedAlign(f, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
        // Wrap length 0: lines break only at newlines.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), {255, 255, 255, 255}, 0);
        if (s) {
            e.text.texture = SDL_CreateTextureFromSurface(renderer_, s);
            e.text.width = s->w;
            e.text.height = s->h;
            SDL_FreeSurface(s);
            if (e.text.texture) SDL_SetTextureBlendMode(e.text.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // Empty and failed results are stored too, so a text that cannot be drawn is not tried again
    // on each request.
    texts_.emplace(std::move(key), e);
    return e.text;
}

void TextCache::endFrame() {
    std::erase_if(texts_, [&](auto& kv) {
        if (kv.second.lastUsed == frame_) return false;
        if (kv.second.text.texture) SDL_DestroyTexture(kv.second.text.texture);
        return true;
    });
    std::erase_if(fonts_, [&](auto& kv) {
        // A font last used in frame 10 goes at the end of frame 310, when the difference reaches
        // 300.
        if (frame_ - kv.second.lastUsed < FONTIDLEFRAMES) return false;
        if (kv.second.font) TTF_CloseFont(kv.second.font);
        return true;
    });
    ++frame_;
}

}  // namespace halvo
