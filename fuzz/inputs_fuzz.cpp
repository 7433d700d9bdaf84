// An inputs file from outside, played: the first byte names the built-in stage to play it on
// (a number the catalogue lacks plays the fallback stage, as the game does), the rest is the
// inputs text. It is parsed, and its keys are stepped onto the stage frame by frame for as long
// as the script lasts, up to a bound that keeps one run short.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_one.h"
#include "fuzz_support.h"
#include "shell/catalogue.h"
#include "shell/fallback_stage.h"
#include "sim/engine.h"
#include "sim/key_script.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

namespace {

using namespace halvo;

constexpr int64_t MAXFRAMES = 300;

// The stages an input may pick, read once: the catalogue's, by number, and the fallback.
const StageDescription& stageFor(int number) {
    static const auto stages = [] {
        std::map<int, StageDescription> out;
        std::string error;
        if (!readStageText(FALLBACKSTAGE, out[0], error)) fuzz::fail("the fallback stage does not read: " + error);
        for (const auto& [n, text] : readCatalogue(CATALOGUETEXT)) {
            StageDescription stage;
            if (n > 0 && n < 256 && readStageText(text, stage, error)) out[static_cast<int>(n)] = std::move(stage);
        }
        return out;
    }();
    auto it = stages.find(number);
    return it != stages.end() ? it->second : stages.at(0);
}

}  // namespace

int fuzzOne(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    int number = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<Hold> holds;
    std::string error;
    if (!parseInputs(text, holds, error)) {
        if (error.empty()) fuzz::fail("an inputs text is refused without a reason");
        return 0;
    }
    int64_t frames = std::min(inputFrames(holds), MAXFRAMES);
    if (frames < 0) fuzz::fail("the inputs add up to " + std::to_string(frames) + " frames");

    fuzz::Headless headless;
    Platform& platform = headless.platform;
    EngineOptions options;
    options.key = std::to_string(number);
    std::unique_ptr<HalvosEngine> engine = makeEngine(platform, platform.root, stageFor(number), options);
    bool ended = false;
    Connection end = engine->ended.connect([&](bool, const std::string&) {
        ended = true;
        engine->paused = true;
    });
    engine->startEngine();

    KeyScript script(std::move(holds));
    // One step past the last frame, in which the script lets its keys go.
    for (int64_t f = 0; f <= frames && !ended; ++f) {
        script.step(platform.root, [&] { return ended; });
        if (!ended) platform.runFrame();
    }
    end.disconnect();
    engine->destroy();
    return 0;
}
