// PNG loading for the browser build, behind SDL_image's names (see shim/SDL_image.h).

#include <SDL_image.h>

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb_image.h>

extern "C" {

// Nothing needs starting; the reply keeps only the PNG bit, so other formats asked for read as
// unavailable.
int IMG_Init(int flags) { return flags & IMG_INIT_PNG; }

void IMG_Quit(void) {}

SDL_Surface* IMG_Load(const char* file) {
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(file, &w, &h, &n, 4);
    if (!pixels) {
        SDL_SetError("%s", stbi_failure_reason());
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        for (int y = 0; y < h; ++y) {
            // Decoded rows are packed at w * 4 bytes, but the surface's pitch may be wider, so
            // each row is copied separately.
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, pixels + y * w * 4,
                        static_cast<size_t>(w) * 4);
        }
    }
    stbi_image_free(pixels);
    return s;
}

// SDL_SetError returns -1, SDL_image's failure value.
int IMG_SavePNG(SDL_Surface*, const char*) { return SDL_SetError("no screenshots in the browser"); }

}  // extern "C"
