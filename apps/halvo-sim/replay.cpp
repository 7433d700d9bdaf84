#include "replay.h"

#include <chrono>

#include "platform/events.h"
#include "platform/platform.h"
#include "sim/engine.h"

namespace halvo {

void Runner::stageEnd(bool w, const std::string&) {
    if (ended) return;
    ended = true;
    won = w;
    endFrame = frame;
    // The game drops the engine here; the runner keeps it for the last line of the trace
    // but, like the game, lets nothing of it run any more.
    if (engine) {
        engine->paused = true;
        removeChild(engine);
    }
}

void replay(Platform& platform, Runner& shell, const std::vector<Hold>& holds, int64_t maxFrames,
            const std::function<void(int64_t, std::size_t)>& afterFrame, std::vector<double>* frameMicros) {
    auto& audio = static_cast<RecordingAudio&>(*platform.audio);
    KeyScript script(holds);
    for (int64_t frame = 1; frame <= maxFrames && !shell.ended; ++frame) {
        shell.frame = frame;
        std::size_t mark = audio.log.size();
        script.step(platform.root, [&] { return shell.ended; });
        if (!shell.ended) {
            auto start = std::chrono::steady_clock::now();
            platform.runFrame();
            if (frameMicros) {
                frameMicros->push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            }
        }
        afterFrame(frame, mark);
    }
}

}  // namespace halvo
