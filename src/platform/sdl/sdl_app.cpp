#include "platform/sdl/sdl_app.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/draw_walk.h"
#include "platform/frame_pacer.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"

namespace halvo {

namespace {

// The bars beside or above the fitted canvas: a dark blue-grey.
constexpr Uint8 BARRED = 0x1C, BARGREEN = 0x22, BARBLUE = 0x2C;

// Whether the renderer draws through a GL driver that itself draws on the CPU.
bool onSoftwareGl(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::string_view(info.name).find("opengl") == std::string_view::npos) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GLRENDERER = 0x1F01;
    const unsigned char* name = getString ? getString(GLRENDERER) : nullptr;
    std::string_view n = name ? reinterpret_cast<const char*>(name) : "";
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (n.find(soft) != std::string_view::npos) return true;
    }
    return false;
}

// Whether GL could only draw in software here, told without loading a GL driver (which,
// once loaded, keeps tens of megabytes): Mesa asked to, or a Linux machine with no GPU device.
bool softwareGlOnly() {
    const char* asked = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (asked && std::string_view(asked) != "0" && *asked) return true;
#ifdef __linux__
    std::error_code ec;
    if (!std::filesystem::exists("/dev/dri", ec)) return true;
#endif
    return false;
}

SDL_Window* makeWindow(int width, int height) {
    return SDL_CreateWindow("Halvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(int width, int height, bool vsync, std::string& error) {
    SDL_Window* w = makeWindow(width, height);
    if (!w) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Where drawing happens on the CPU anyway (no real screen, or a GL driver that draws in
    // software), SDL's own software renderer on a plain window framebuffer costs about half
    // the time and memory. Whoever names a renderer with SDL's hints gets that one.
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    bool software = !chosen && (driver == "offscreen" || driver == "dummy" || softwareGlOnly());
    SDL_Renderer* r = software ? nullptr : SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | sync);
    if (r && !chosen && onSoftwareGl(r)) {
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(w);
        r = nullptr;
        software = true;
        w = makeWindow(width, height);
        if (!w) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return nullptr;
        }
    }
    if (software && !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        SDL_DestroyWindow(w);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(w, r));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer),
      tree_(std::make_unique<TreeRenderer>(renderer, SDL_Color{BARRED, BARGREEN, BARBLUE, 0xFF})) {}

SdlWindow::~SdlWindow() {
    // Their textures belong to the renderer.
    forms_.reset();
    tree_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool SdlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

bool SdlWindow::setFullscreen(bool on) {
    if (on == fullscreen()) return true;
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void SdlWindow::drawableSize(int& width, int& height) const {
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        SDL_GetWindowSize(window_, &width, &height);
    }
}

void SdlWindow::render(const Node& root) {
    tree_->draw(root);
    if (!forms_ && !tree_->forms().empty()) {
        forms_ = std::make_unique<SdlForms>(window_, renderer_, tree_->fontPath());
    }
    if (forms_) forms_->draw(tree_->forms());
}

void SdlWindow::present() {
    SDL_RenderPresent(renderer_);
    if (forms_) forms_->runPressed();
}

bool SdlWindow::saveScreenshot(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    drawableSize(w, h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels,
                                   s->pitch) == 0;
    if (ok) {
        // The window is opaque whatever the back buffer's alpha holds.
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

bool takeEvents(Platform& platform, SdlWindow& window, SdlAudio* audio, InputDispatcher& input,
                RedrawGate& redraw) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        bool goOn = true;
        if (audio && e.type == audio->eventType()) {
            audio->handleEvent(e);
        } else {
            // The window's contents may be lost when it is shown again, resized or focused.
            if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET ||
                e.type == SDL_RENDER_DEVICE_RESET) {
                redraw.force();
            }
            goOn = window.formsTake(e) || input.dispatch(e, window.renderer());
        }
        platform.releaseDeferred();
        if (!goOn) return false;
    }
    return true;
}

int runFrameLoop(Platform& platform, SdlWindow& window, SdlAudio* audio,
                 const LoopSettings& settings) {
    InputDispatcher input(platform);
    FramePacer pacer(SDL_GetPerformanceFrequency());
    const bool paced = !settings.frames;
    int64_t framesRun = 0;
    bool presented = false;
    // Only a screen that changed is drawn again: an idle select screen costs next to nothing.
    RedrawGate redraw;

    for (;;) {
        if (!takeEvents(platform, window, audio, input, redraw)) return 0;
        if (audio) audio->pump();

        int due = 1;
        if (paced) {
            due = pacer.framesDue(SDL_GetPerformanceCounter());
            if (due == 0) {
                // Nothing to show before the next tick: sleep until it, or until an event.
                uint64_t wait = pacer.countsUntilNext(SDL_GetPerformanceCounter());
                uint64_t ms = wait * 1000 / SDL_GetPerformanceFrequency();
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::clamp<uint64_t>(ms, 1, 100)));
                continue;
            }
        } else if (framesRun >= *settings.frames) {
            due = 0;  // --frames 0 still draws the starting state once
        }
        for (int i = 0; i < due; ++i) {
            if (settings.beforeFrame) settings.beforeFrame();
            platform.runFrame();
            ++framesRun;
        }

        bool last = !paced && framesRun >= *settings.frames;
        bool shot = last && !settings.screenshot.empty();
        if (!redraw.due(platform.root) && !shot) {
            if (last) return 0;
            continue;
        }
        window.render(platform.root);
        if (shot) {
            std::string error;
            if (!window.saveScreenshot(settings.screenshot, error)) {
                std::cerr << "halvo: cannot save " << settings.screenshot << ": " << error << '\n';
                return 1;
            }
        }
        window.present();
        if (!presented && settings.timeStartupFrom) {
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                *settings.timeStartupFrom);
            std::cerr << "halvo: first frame presented " << ms.count() << " ms after start\n";
        }
        presented = true;
        if (last) return 0;
    }
}

}  // namespace halvo
