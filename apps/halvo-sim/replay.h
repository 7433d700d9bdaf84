#pragma once
// Replaying scripted keys on a headless shell, frame by frame: what `run` traces and what
// `verify` checks the built-in stages' solutions with.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/halvos_main.h"
#include "sim/key_script.h"

namespace halvo {

// A shell that only takes the report: the stage ends here, nothing follows it.
class Runner : public HalvosMain {
public:
    using HalvosMain::HalvosMain;
    bool ended = false, won = false;
    int64_t endFrame = 0;  // the frame in which the report came
    int64_t frame = 0;     // the frame being played, kept by `replay`
    void stageEnd(bool won, const std::string& key) override;
};

// Plays the holds on the shell's running engine for at most `maxFrames` frames or until the
// stage ends. `afterFrame` gets each frame's number and where that frame's sounds begin in
// the recording audio's log. With `frameMicros`, the time each frame took is added to it.
void replay(Platform& platform, Runner& shell, const std::vector<Hold>& holds, int64_t maxFrames,
            const std::function<void(int64_t frame, std::size_t soundMark)>& afterFrame,
            std::vector<double>* frameMicros = nullptr);

// A replay as `run` and `time` set it up from their command line: the stage built on a
// headless shell, the keys to play and the most frames to play.
struct ReplayRun {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Runner> shell;
    std::vector<Hold> holds;
    int64_t frames = 3000;
    int status = 0;  // the exit status, when start fails

    // Reads STAGE --inputs FILE [--frames N], and [--seed S] [--editor] when `takesSeedAndEditor`.
    // On failure says why on standard error and returns false.
    bool start(const std::vector<std::string>& args, bool takesSeedAndEditor, const char* usage);
    ~ReplayRun();
};

// `halvo-sim time`: plays like `run` without a trace and prints the frames' times.
int timeCommand(const std::vector<std::string>& args);

// `halvo-sim verify`: plays every built-in stage with its solution.
int verifyCommand(const std::vector<std::string>& args);

}  // namespace halvo
