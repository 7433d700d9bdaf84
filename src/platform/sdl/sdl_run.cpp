#include "platform/sdl/sdl_run.h"

#include <SDL.h>
#include <SDL_image.h>

#include <iostream>
#include <memory>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/curl_http.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_browser.h"

namespace halvo {

namespace {


// The initial window size: as asked, or the canvas size as far as the screen has room.
WindowSize windowSize(const AppOptions& options) {
    if (options.windowWidth) return {*options.windowWidth, *options.windowHeight};
    // The offscreen and dummy drivers have no real screen to keep within.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string_view name = driver ? driver : "";
    SDL_Rect usable{0, 0, 0, 0};
    if (name != "offscreen" && name != "dummy") SDL_GetDisplayUsableBounds(0, &usable);
    return defaultWindowSize(usable.w, usable.h);
}

int runOpen(const AppOptions& options, const std::string& dataDir, SdlGame& game,
            std::optional<std::chrono::steady_clock::time_point> timeStartupFrom) {
    std::unique_ptr<SdlAudio> mixer = SdlAudio::open();
    SdlAudio* audio = mixer.get();
    std::unique_ptr<AudioBackend> backend;
    if (mixer) backend = std::move(mixer);
    else backend = std::make_unique<SilentAudio>();
    // Runs that stop after a set number of frames are replays: the same seed each time.
    uint64_t seed = options.seed ? *options.seed : options.frames ? 1 : SDL_GetPerformanceCounter();
    Platform platform(std::move(backend), seed);
    platform.dataDir = dataDir;
    platform.http = std::make_unique<CurlHttp>();
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    // A phone is all touch: its buttons show from the start.
    platform.root.touchInUse = true;
#endif

    std::string error;
    WindowSize size = windowSize(options);
    auto window = SdlWindow::open(size.width, size.height, !options.frames, error);
    if (!window) {
        std::cerr << "halvo: " << error << '\n';
        return 1;
    }
    SdlBrowser browser(platform.debug);
    platform.window = window.get();
    game.attach(platform, browser);
    if (options.fullscreen) window->setFullscreen(true);
    int w = 0, h = 0;
    window->drawableSize(w, h);
    platform.root.dispatchResize(w, h);
    game.begin();
    platform.releaseDeferred();

    LoopSettings loop;
    loop.beforeFrame = [&] { game.beforeFrame(); };
    loop.frames = options.frames;
    loop.screenshot = options.screenshot;
    loop.timeStartupFrom = timeStartupFrom;
    int exitCode = runFrameLoop(platform, *window, audio, loop);
    game.detach(platform);
    platform.resetWindow();
    return exitCode;
}

}  // namespace

int runWithSdl(const AppOptions& options, const std::string& dataDir, SdlGame& game,
               std::optional<std::chrono::steady_clock::time_point> timeStartupFrom) {
    // Only touches come through as touches: a mouse click is not a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "halvo: cannot start SDL: " << SDL_GetError() << '\n';
        return 1;
    }
    // The game plays silently where there is no sound.
    if (!withoutStderr([] { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; })) {
        std::cerr << "halvo: no sound device, so the game plays silently (" << SDL_GetError() << ")\n";
    }
    // Gamepads are the keyboard's keys (SDL's mapping database names their buttons, and reads
    // SDL_GAMECONTROLLERCONFIG itself); without them the keyboard still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::cerr << "halvo: gamepads cannot be used (" << SDL_GetError() << ")\n";
    }
    IMG_Init(IMG_INIT_PNG);
    int exitCode = runOpen(options, dataDir, game, timeStartupFrom);
    IMG_Quit();
    SDL_Quit();
    return exitCode;
}

}  // namespace halvo
