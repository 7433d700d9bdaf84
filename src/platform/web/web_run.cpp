// Running the game in the browser: the browser's counterpart of sdl_run.cpp. The page owns the
// loop, so the frame is a callback of the browser's animation frames that takes the events as
// the desktop's loop does, runs as many fixed ticks as are due (the same FramePacer) and draws
// only a changed screen.
// The local stores live in IndexedDB (mounted by the page's pre-js at the data dir) and are
// copied there after each store flush; a hidden tab counts as the app in the background.

#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>

#include "platform/draw_walk.h"
#include "platform/frame_pacer.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_browser.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_run.h"
#include "platform/web/web_http.h"

namespace halvo {

namespace {

// Everything the frames need, alive for as long as the page: the browser's loop never returns.
struct WebRun {
    SdlGame* game = nullptr;
    SdlAudio* audio = nullptr;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlBrowser> browser;
    std::unique_ptr<InputDispatcher> input;
    std::unique_ptr<FramePacer> pacer;
    RedrawGate redraw;
    int width = 0, height = 0;
    bool presented = false;
    bool keyboardAsked = false;  // the page's field for a phone's keyboard has the focus
};

WebRun* run = nullptr;

// Copies the file system's persistent part to IndexedDB; one copy at a time, and a flush made
// meanwhile is copied by one more when it ends (see web/pre.js).
void syncStores() {
    EM_ASM({ if (Module.halvoSyncStores) Module.halvoSyncStores(); });
}

// The canvas follows the window (the page sizes it with CSS): a new size is the same resize
// the desktop's window events bring.
void followCanvasSize(WebRun& r) {
    int w = 0, h = 0;
    r.window->drawableSize(w, h);
    if (w == r.width && h == r.height) return;
    r.width = w;
    r.height = h;
    r.platform->root.dispatchResize(w, h);
    r.redraw.force();
}

// What the browser's benchmark reads (web/bench-web.mjs): the page sets Module.halvoStats to
// a fresh object, and each animation frame adds its ticks, its draw and the time its own work
// took; between two refreshes that ran game frames, the longest wait is the longest a game
// frame stayed on the screen (33.3 ms when every one comes on time).
void countFrame(double time, double workMs, double drawMs, int ticks, bool drew) {
    EM_ASM({
        var s = Module.halvoStats;
        if (!s) return;
        s.frames = (s.frames || 0) + 1;
        s.ticks = (s.ticks || 0) + $1;
        s.draws = (s.draws || 0) + $2;
        s.longestWorkMs = Math.max(s.longestWorkMs || 0, $3);
        s.longestDrawMs = Math.max(s.longestDrawMs || 0, $4);
        if ($1 > 0) {
            if (s.lastTickTime !== undefined) s.longestTickGapMs = Math.max(s.longestTickGapMs || 0, $0 - s.lastTickTime);
            s.lastTickTime = $0;
        }
    }, time, ticks, drew ? 1 : 0, workMs, drawMs);
}

// One animation frame; `time` is the browser's time stamp of the refresh it is for (ms).
EM_BOOL frame(double time, void*) {
    WebRun& r = *run;
    double start = emscripten_get_now();
    // A page is not quit from inside (closing the tab ends it), so a quit changes nothing.
    takeEvents(*r.platform, *r.window, r.audio, *r.input, r.redraw);
    followCanvasSize(r);
    if (r.audio) r.audio->pump();
    // The refresh's own time, not the moment this runs: it keeps the beat of the display,
    // so the game's frames come on every other refresh of a 60 Hz screen.
    int due = r.pacer->framesDue(static_cast<uint64_t>(time * 1000.0));
    for (int i = 0; i < due; ++i) {
        r.game->beforeFrame();
        r.platform->runFrame();
    }
    bool drew = r.redraw.due(r.platform->root);
    double drawStart = emscripten_get_now();
    if (drew) {
        r.window->render(r.platform->root);
        r.window->present();
        // The page's load time, as the desktop's HALVO_TIME_STARTUP tells it: from the
        // navigation's start (the page's time origin) to the first screen shown.
        if (!r.presented) {
            r.presented = true;
            std::cerr << "halvo: first frame presented "
                      << static_cast<long>(EM_ASM_DOUBLE({ return performance.now(); }))
                      << " ms after the page began loading\n";
        }
    }
    // A phone shows its keyboard only for a focused text field of the page: while a form's
    // field has the keyboard and fingers are in use, the page focuses one of its own and hands
    // what is typed there back as text (index.html, halvo_typed below).
    bool keyboard = r.window->typing() && r.platform->root.touchInUse;
    if (keyboard != r.keyboardAsked) {
        r.keyboardAsked = keyboard;
        EM_ASM({ if (Module.halvoKeyboard) Module.halvoKeyboard($0 != 0); }, keyboard);
    }
    double end = emscripten_get_now();
    countFrame(time, end - start, end - drawStart, due, drew);
    return EM_TRUE;
}

// A hidden tab gets no animation frames, so its notice is passed on at once: the game pauses
// and its music stops, as when a phone's app goes to the background.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (!run) return EM_FALSE;
    SDL_Event e{};
    e.type = event->hidden ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    run->input->dispatch(e, run->window->renderer());
    run->platform->releaseDeferred();
    if (run->audio) run->audio->pump();
    return EM_FALSE;
}

}  // namespace

// What a phone's keyboard typed into the page's field (see index.html), as SDL's own text
// events: 31 bytes at most each, cut between characters.
extern "C" EMSCRIPTEN_KEEPALIVE void halvo_typed(const char* text) {
    if (!run || !text) return;
    std::string_view rest(text);
    while (!rest.empty()) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(run->window->window());
        std::size_t n = std::min(rest.size(), sizeof e.text.text - 1);
        while (n < rest.size() && n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;
        if (n == 0) break;  // not UTF-8: nothing to cut it at
        std::memcpy(e.text.text, rest.data(), n);
        SDL_PushEvent(&e);
        rest.remove_prefix(n);
    }
}

// The keyboard's delete key where it gives no key of its own (a phone's keyboard changes the
// field instead): a Backspace pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void halvo_erased() {
    if (!run) return;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(run->window->window());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        e.key.keysym.sym = SDLK_BACKSPACE;
        SDL_PushEvent(&e);
    }
}

int runWithSdl(const AppOptions& options, const std::string& dataDir, SdlGame& game,
               std::optional<std::chrono::steady_clock::time_point>) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "halvo: cannot start SDL: " << SDL_GetError() << '\n';
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "halvo: no sound, so the game plays silently (" << SDL_GetError() << ")\n";
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    IMG_Init(IMG_INIT_PNG);

    run = new WebRun;
    WebRun& r = *run;
    r.game = &game;
    std::unique_ptr<SdlAudio> mixer = SdlAudio::open();
    r.audio = mixer.get();
    // While the page still says it is loading: no thread here to make them during play.
    if (mixer) mixer->makeEverySound();
    std::unique_ptr<AudioBackend> backend;
    if (mixer) backend = std::move(mixer);
    else backend = std::make_unique<SilentAudio>();
    uint64_t seed = options.seed ? *options.seed : SDL_GetPerformanceCounter();
    r.platform = std::make_unique<Platform>(std::move(backend), seed);
    Platform& platform = *r.platform;
    platform.dataDir = dataDir;
    platform.http = std::make_unique<WebHttp>();
    LocalStore::afterWrite = syncStores;
    // A phone's browser is all touch; a desktop browser shows the buttons at the first touch.
    platform.root.touchInUse = EM_ASM_INT({ return ('ontouchstart' in window) ? 1 : 0; }) != 0;

    std::string error;
    // The window is the page's viewport; SDL follows the page's later resizes itself.
    int width = EM_ASM_INT({ return window.innerWidth; });
    int height = EM_ASM_INT({ return window.innerHeight; });
    if (width <= 0 || height <= 0) {
        WindowSize size = defaultWindowSize(0, 0);
        width = size.width;
        height = size.height;
    }
    r.window = SdlWindow::open(width, height, true, error);
    if (!r.window) {
        std::cerr << "halvo: " << error << '\n';
        return 1;
    }
    r.browser = std::make_unique<SdlBrowser>(platform.debug);
    platform.window = r.window.get();
    game.attach(platform, *r.browser);
    followCanvasSize(r);
    game.begin();
    platform.releaseDeferred();

    r.input = std::make_unique<InputDispatcher>(platform);
    // Microseconds of the animation frames' clock; each game frame falls due an eighth of
    // itself early (see FramePacer).
    constexpr uint64_t MICROS = 1'000'000;
    r.pacer = std::make_unique<FramePacer>(MICROS, 30, MICROS / 30 / 8);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    EM_ASM({ if (Module.halvoReady) Module.halvoReady(); });
    emscripten_request_animation_frame_loop(frame, nullptr);
    // The page runs on; the caller's stack (the game itself) stays as it is, never unwound.
    emscripten_exit_with_live_runtime();
    return 0;
}

}  // namespace halvo
