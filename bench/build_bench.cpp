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
        if (!readStageText(text, stage, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto e = makeEngine(p, p.root, stage);
        benchmark::DoNotOptimize(e->blocks.size());
        state.counters["pieces"] = static_cast<double>(e->blocks.size() + e->tubeBlocks.size() + e->doors.size() +
                                                       e->lavas.size() + e->wires.size() + e->batts.size() +
                                                       e->switches.size() + e->bouncies.size() + e->tazers.size() +
                                                       e->keys.size() + e->enemies.size());
        e->destroy();
        static_cast<RecordingAudio&>(*p.audio).log.clear();
    }
}

void BM_BuildFallbackStage(benchmark::State& state) { build(state, FALLBACKSTAGE); }
void BM_BuildFullStage(benchmark::State& state) {
    static const std::string text = fullStage();
    build(state, text);
}

// The largest stages the bounds let in: as many pieces as may be, with the most monsters
// and tube blocks, the rest of every other kind spread over both halves; and as many big
// plain blocks as may be, each covering most of a backdrop raster.
std::string largestMixedStage() {
    auto cell = [](int i, int width) {
        return "<b x=\"" + std::to_string(i % width - width / 2) + "\" y=\"" + std::to_string(i / width % 24 - 12) +
               "\" sx=\"1\" sy=\"1\" />";
    };
    auto section = [&](const char* name, std::size_t n, int width) {
        std::string t = std::string("<") + name + ">";
        for (std::size_t i = 0; i < n; ++i) t += cell(static_cast<int>(i), width);
        return t + "</" + name + ">";
    };
    std::size_t rest = MAXSTAGEPIECES - MAXMONSTERS - MAXTUBEBLOCKS;
    std::string t = "<stage>" + section("blocks", rest - rest / 4 - 8 * (rest / 16), 400) + section("tubeblocks", MAXTUBEBLOCKS, 300) +
                    section("doors", rest / 16, 300) + section("lavas", rest / 16, 300) + section("wires", rest / 4, 300) +
                    section("batts", rest / 16, 300) + section("switches", rest / 16, 300) +
                    section("bouncies", rest / 16, 300) + section("tazers", rest / 16, 300) +
                    section("keys", rest / 16, 300) + "<enemies>";
    for (std::size_t i = 0; i < MAXMONSTERS; ++i) t += "<b x=\"" + std::to_string(i * 7 % 4000) + "\" y=\"-300\" />";
    return t + "</enemies><gate x=\"3\" y=\"-7\" /></stage>";
}

std::string largestBlockStage() {
    std::string t = "<stage><blocks>";
    for (std::size_t i = 0; i < MAXSTAGEPIECES; ++i) {
        t += "<b x=\"" + std::to_string(-100 + int(i % 7)) + ".5\" y=\"" + (i % 2 ? "-100.3" : "0.3") +
             "\" sx=\"180.5\" sy=\"90.5\" />";
    }
    return t + "</blocks><gate x=\"3\" y=\"-7\" /></stage>";
}

void BM_BuildLargestMixedStage(benchmark::State& state) {
    static const std::string text = largestMixedStage();
    build(state, text);
}
void BM_BuildLargestBlockStage(benchmark::State& state) {
    static const std::string text = largestBlockStage();
    build(state, text);
}

BENCHMARK(BM_BuildFallbackStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFullStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLargestMixedStage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLargestBlockStage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvo
