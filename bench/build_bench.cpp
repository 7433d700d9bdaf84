// Building a stage: parsing its text, every add operation, the backdrop rasters and the
// first re-evaluation.

#include <benchmark/benchmark.h>

#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "shell/fallback_stage.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

// The largest stage of the fallback's pieces that the playfield holds: every cell of both
// halves, 64 cells wide (a wide stage) and 26 rows high, a one-cell block each, and the gate.
std::string fullStage() {
    std::string t = "<stage><blocks>";
    for (int y = -13; y < 13; ++y) {
        for (int x = -32; x < 32; ++x) {
            t += "<b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" sx=\"1\" sy=\"1\" />";
        }
    }
    return t + "</blocks><gate x=\"3\" y=\"-7\" /></stage>";
}

void build(benchmark::State& state, const std::string& text) {
    Platform p;
    SoundControl::attach(p.audio.get(), &p.random);
    for (auto _ : state) {
        StageDescription stage;
        std::string error;
        readStageText(text, stage, error);
        auto e = makeEngine(p, p.root, stage);
        benchmark::DoNotOptimize(e->blocks.size());
        e->destroy();
        static_cast<RecordingAudio&>(*p.audio).log.clear();
    }
}

void BM_BuildFallbackStage(benchmark::State& state) { build(state, FALLBACKSTAGE); }
void BM_BuildFullStage(benchmark::State& state) {
    static const std::string text = fullStage();
    build(state, text);
    state.counters["blocks"] = 64 * 26;
}

BENCHMARK(BM_BuildFallbackStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFullStage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvo
