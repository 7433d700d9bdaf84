// halvo: the game in a window. Reads the command line, opens the window and the sound, shows
// the stage select screen (or plays a stage file) and runs the frame loop until the window
// closes.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_control.h"
#include "platform/app_options.h"
#include "platform/bounded_read.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_run.h"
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
    switch (readBoundedFile(path, MAXSTAGETEXT, text)) {
    case BoundedRead::ok: return true;
    case BoundedRead::tooLarge: error = std::string(what) + " " + path + " is over 4 MiB"; return false;
    case BoundedRead::cannotRead: break;
    }
    error = std::string("cannot read ") + what + " " + path;
    return false;
}

// The game on the window: the shell, a stage file played over it, and scripted keys.
class Game : public SdlGame {
public:
    std::optional<StageDescription> stageFile;
    bool scripted = false;
    KeyScript script{{}};
    std::string stageServer = DEFAULTSTAGESERVER;

    void attach(Platform& platform, Browser& browser) override {
        platform_ = &platform;
        SoundControl::attach(platform.audio.get(), &platform.random);
        wrapper_ = std::make_unique<HalvoWrapper>(platform);
        wrapper_->main->browser = &browser;
        wrapper_->main->stageServer = stageServer;
        platform.root.addChild(wrapper_.get());
    }
    void begin() override {
        // The shell starts on the select screen; a stage file is played over it at once.
        // Its key is no stage number, so its end (won or lost) comes back to the select
        // screen instead of going on to a built-in stage and unlocking it.
        if (stageFile) wrapper_->main->buildEngine(*stageFile, false, "file");
    }
    void beforeFrame() override {
        // The script starts with the first stage played: at once with a stage file, else
        // when a box on the select screen is pressed.
        if (scripted && wrapper_->main->engine) script.step(platform_->root);
    }
    void detach(Platform& platform) override {
        platform.root.removeChild(wrapper_.get());
        wrapper_.reset();
        // The sound manager is class-wide: it must not outlive the backend it plays through.
        SoundControl::attach(nullptr, nullptr);
    }

private:
    Platform* platform_ = nullptr;
    std::unique_ptr<HalvoWrapper> wrapper_;
};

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
    if (options.version) {
        std::cout << "halvo " << HALVO_VERSION << '\n';
        return 0;
    }

    Game game;
    // The stage file is read before anything opens, so a bad one fails fast.
    if (!options.stageFile.empty()) {
        std::string stageText;
        if (!readInputFile(options.stageFile, "stage file", stageText, error)) return inputError(error);
        StageDescription stage;
        if (!readStageText(stageText, stage, error)) {
            return inputError("stage file " + options.stageFile + ": " + error);
        }
        game.stageFile = std::move(stage);
    }

    if (!options.inputsFile.empty()) {
        std::string inputs;
        std::vector<Hold> holds;
        if (!readInputFile(options.inputsFile, "inputs file", inputs, error)) return inputError(error);
        if (!parseInputs(inputs, holds, error)) return inputError(options.inputsFile + ": " + error);
        game.script = KeyScript(std::move(holds));
        game.scripted = true;
    }

    game.stageServer = stageServerAddress(options, std::getenv("HALVO_STAGE_SERVER"));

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

    std::optional<std::chrono::steady_clock::time_point> timeStartupFrom;
    const char* timing = std::getenv("HALVO_TIME_STARTUP");
    if (timing && std::string_view(timing) == "1") timeStartupFrom = startedAt;
    return runWithSdl(options, dataDir, game, timeStartupFrom);
}
