/*
 * Asks SDL to open the address; without a debug stream, a failure passes silently.
 */
#include "platform/sdl/sdl_browser.h"

#include <SDL.h>

#include <ostream>

namespace halvo {

void SdlBrowser::openUrl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0 && debug_) {
        *debug_ << "cannot open " << url << ": " << SDL_GetError() << '\n' << std::flush;
    }
}

}  // namespace halvo
