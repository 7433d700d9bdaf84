#pragma once
// The little of SDL_image the game uses, for the browser: the baked atlas is PNG and nothing
// else is loaded, so Debian's stb_image.h decodes it (see web_image.cpp) instead of building
// SDL_image and its libraries for the browser too.

#include <SDL.h>

#define IMG_INIT_PNG 0x00000002

#ifdef __cplusplus
extern "C" {
#endif

int IMG_Init(int flags);
void IMG_Quit(void);
SDL_Surface* IMG_Load(const char* file);
// Screenshots are a desktop tool: always fails here.
int IMG_SavePNG(SDL_Surface* surface, const char* file);
#define IMG_GetError SDL_GetError

#ifdef __cplusplus
}
#endif
