// halvo: the game in a window. Reads the command line, opens the window and the sound, shows
// the stage select screen (or plays a stage file) and runs the frame loop until the window
// closes.

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_control.h"
#include "platform/app_options.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_browser.h"
#include "shell/halvos_main.h"
#include "sim/key_script.h"
#include "world/stage_text.h"

namespace {

using namespace halvo;

int usageError(const std::string& message) {
    std::cerr << "halvo: " << message << " (try --help)\n";
    return 2;
}

// Bad input from the user that is not a matter of the command line's form.
int inputError(const std::string& message) {
    std::cerr << "halvo: " << message << '\n';
    return 2;
}

// Reads a stage or inputs file (`what` names it in messages), refusing one larger than any
// stage text may be.
bool readInputFile(const std::string& path, const char* what, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read ") + what + " " + path;
        return false;
    }
    text.assign(MAXSTAGETEXT + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = std::string("cannot read ") + what + " " + path;
        return false;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAXSTAGETEXT) {
        error = std::string(what) + " " + path + " is over 4 MiB";
        return false;
    }
    return true;
}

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

}  // namespace

int main(int argc, char** argv) {
    auto startedAt = std::chrono::steady_clock::now();

    AppOptions options;
    std::string error;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!parseAppOptions(args, options, error)) return usageError(error);
    if (options.help) {
        std::cout << APPUSAGE << '\n';
        return 0;
    }

    // The stage file is checked before anything opens, so a bad one fails fast.
    std::string stageText;
    if (!options.stageFile.empty()) {
        if (!readInputFile(options.stageFile, "stage file", stageText, error)) return inputError(error);
        pugi::xml_document doc;
        if (!parseStageText(stageText, doc, error)) {
            return inputError("stage file " + options.stageFile + ": " + error);
        }
    }

    std::vector<Hold> holds;
    if (!options.inputsFile.empty()) {
        std::string inputs;
        if (!readInputFile(options.inputsFile, "inputs file", inputs, error)) return inputError(error);
        if (!parseInputs(inputs, holds, error)) return inputError(options.inputsFile + ": " + error);
    }

    std::string dataDir = options.dataDir;
    if (dataDir.empty()) dataDir = defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            if (!options.dataDir.empty()) {
                return inputError("cannot make data dir " + dataDir + ": " + ec.message());
            }
            // Without the default store the game still plays; only what it saves is lost.
            std::cerr << "halvo: cannot make data dir " << dataDir << ": " << ec.message() << '\n';
        }
    }

    // Only touches come through as touches: a mouse click is not a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "halvo: cannot start SDL: " << SDL_GetError() << '\n';
        return 1;
    }
    // The game plays silently where there is no sound.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "halvo: no sound: " << SDL_GetError() << '\n';
    }
    IMG_Init(IMG_INIT_PNG);

    int exitCode = 0;
    {
        std::unique_ptr<SdlAudio> mixer = SdlAudio::open();
        SdlAudio* audio = mixer.get();
        std::unique_ptr<AudioBackend> backend;
        if (mixer) {
            backend = std::move(mixer);
        } else {
            backend = std::make_unique<SilentAudio>();
        }
        // Runs that stop after a set number of frames are replays: the same seed each time.
        uint64_t seed = options.seed ? *options.seed
                        : options.frames ? 1
                                         : SDL_GetPerformanceCounter();
        Platform platform(std::move(backend), seed);
        platform.dataDir = dataDir;
        SoundControl::attach(platform.audio.get(), &platform.random);

        WindowSize size = windowSize(options);
        auto window = SdlWindow::open(size.width, size.height, !options.frames, error);
        if (!window) {
            std::cerr << "halvo: " << error << '\n';
            exitCode = 1;
        } else {
            SdlBrowser browser(platform.debug);
            HalvoWrapper wrapper(platform);
            wrapper.main->browser = &browser;
            platform.root.addChild(&wrapper);
            int w = 0, h = 0;
            window->drawableSize(w, h);
            platform.root.dispatchResize(w, h);

            // The shell starts on the select screen; a stage file is played over it at once.
            // Its key is no stage number, so its end (won or lost) comes back to the select
            // screen instead of going on to a built-in stage and unlocking it.
            if (!options.stageFile.empty()) wrapper.main->buildEngine(stageText, false, "file");
            platform.releaseDeferred();

            KeyScript script(std::move(holds));
            LoopSettings loop;
            // The script starts with the first stage played: at once with a stage file, else
            // when a box on the select screen is pressed.
            if (!options.inputsFile.empty()) {
                loop.beforeFrame = [&] {
                    if (wrapper.main->engine) script.step(platform.root);
                };
            }
            loop.frames = options.frames;
            loop.screenshot = options.screenshot;
            const char* timing = std::getenv("HALVO_TIME_STARTUP");
            if (timing && std::string_view(timing) == "1") loop.timeStartupFrom = startedAt;
            exitCode = runFrameLoop(platform, *window, audio, loop);

            platform.root.removeChild(&wrapper);
        }
        window.reset();
        // The sound manager is class-wide: it must not outlive the backend it plays through.
        SoundControl::attach(nullptr, nullptr);
    }
    IMG_Quit();
    SDL_Quit();
    return exitCode;
}
