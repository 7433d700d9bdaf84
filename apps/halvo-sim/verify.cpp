// `halvo-sim verify`: plays each of the twenty built-in stages from the compiled catalogue with
// its solution, data/stageNN.inputs, and says whether it is won. A stage missing from the
// catalogue or without a solution counts as not won.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "platform/sdl/data_paths.h"
#include "replay.h"
#include "sim_common.h"

namespace halvo {

namespace {

constexpr int BUILTINSTAGES = 20;
// Frames played after the solution's last key: the end wait of a win (2200 ms) and some room
// for the robot to settle into the gate.
constexpr int64_t VERIFYSLACK = 300;

// The solutions beside the stages in the source tree, or, for an installed halvo-sim whose
// source tree is gone, in the installed stages folder.
std::string solutionPath(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "stage%02d.inputs", n);
    std::string built = std::string(HALVO_DATA_DIR) + "/" + name;
    std::error_code ec;
    if (std::filesystem::exists(built, ec)) return built;
    std::string installed = findDataFile(std::string("stages/") + name);
    return installed.empty() ? built : installed;
}

// One line of the report; true for a win.
bool verifyStage(int n, std::string& line) {
    std::string prefix = "stage " + std::to_string(n) + ": ";
    Platform platform(std::make_unique<RecordingAudio>(), 1);
    SoundControl::attach(platform.audio.get(), &platform.random);
    bool won = false;
    {
        Runner shell(platform);
        platform.root.addChild(&shell);
        shell.init();
        auto entry = shell.stages.find(n);
        std::string inputsText, error;
        std::vector<Hold> holds;
        if (entry == shell.stages.end() || entry->second.empty()) {
            line = prefix + "missing from the catalogue (is data/stage" + (n < 10 ? "0" : "") +
                   std::to_string(n) + ".xml there?)";
        } else if (!readStage(solutionPath(n), inputsText, error) ||
                   !parseInputs(inputsText, holds, error)) {
            line = prefix + "no solution (" + error + ")";
        } else {
            shell.runStage(n, false);
            int64_t limit = inputFrames(holds) + VERIFYSLACK;
            replay(platform, shell, holds, limit, [](int64_t, std::size_t) {});
            won = shell.ended && shell.won;
            if (won) line = prefix + "won in " + std::to_string(shell.endFrame) + " frames";
            else if (shell.ended) line = prefix + "lost in frame " + std::to_string(shell.endFrame);
            else line = prefix + "not won in " + std::to_string(limit) + " frames";
        }
        platform.root.removeChild(&shell);
    }
    // The sound manager is class-wide: it must not outlive the platform it plays through.
    SoundControl::attach(nullptr, nullptr);
    return won;
}

}  // namespace

int verifyCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "halvo-sim: usage: verify\n";
        return EXIT_BADINPUT;
    }
    bool all = true;
    for (int n = 1; n <= BUILTINSTAGES; ++n) {
        std::string line;
        all = verifyStage(n, line) && all;
        std::cout << line << '\n' << std::flush;
    }
    return all ? 0 : 1;
}

}  // namespace halvo
