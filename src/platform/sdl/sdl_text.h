#pragma once
// Run-time text with the game's font: each text is rendered once, white, at the pixel size it
// shows at, and tinted when drawn; texts not drawn for a frame are let go.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace halvo {

class TextCache {
public:
    // Pixel sizes are kept within this range so that no text can ask for a huge texture.
    static constexpr int MINPIXELS = 4, MAXPIXELS = 256;
    // Longer texts are cut: labels show names and numbers, never pages.
    static constexpr std::size_t MAXTEXTBYTES = 4096;

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Text {
        SDL_Texture* texture = nullptr;  // none for an empty text or without a font
        int width = 0, height = 0;       // pixels
    };
    // The white text at a pixel size; lines are split at newlines and centred if asked.
    Text get(const std::string& text, int pixels, bool bold, bool centred);

    // Lets go of every text not asked for since the last call, and of fonts long unused.
    void endFrame();

    // Where the font was found, or empty when it was not.
    const std::string& fontPath(bool bold) const { return bold ? boldPath_ : regularPath_; }

private:
    TTF_Font* font(int pixels, bool bold);
    struct Entry {
        Text text;
        uint64_t lastUsed = 0;
    };
    struct FontEntry {
        TTF_Font* font = nullptr;
        bool tried = false;  // a font that failed to open is not tried again every frame
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    bool ttfReady_ = false, ownsTtf_ = false;
    std::string regularPath_, boldPath_;
    std::map<std::tuple<std::string, int, bool, bool>, Entry> texts_;
    std::map<std::pair<int, bool>, FontEntry> fonts_;
    uint64_t frame_ = 1;
};

}  // namespace halvo
