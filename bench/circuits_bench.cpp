// The circuit passes: a first shape pass and a power pass on a stage far larger than any
// built-in one, and the re-evaluation of a built-in-sized stage as its switches change.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/engine.h"
#include "world/stage_text.h"
#include "built_stage.h"

namespace halvo {
namespace {

std::string entry(int x, int y) {
    return "<b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" />";
}

// `count` wires: first `switches` runs of `width` wires, each with a switch at its head,
// then a snake of runs of `width` across both halves, joined at alternate ends, with a
// battery at the head of every fifth run.
std::string snakeStage(int count, int width, int switches) {
    std::vector<std::pair<int, int>> wires;
    std::string batts, sws;
    for (int s = 0; s < switches; ++s) {
        int y = 20 + 2 * s;
        sws += entry(-1, y);
        for (int i = 0; i < width; ++i) wires.push_back({i, y});
    }
    int rows = (count - static_cast<int>(wires.size())) / (width + 1) + 1;
    for (int r = 0; r < rows; ++r) {
        int y = 2 * r - rows;
        for (int i = 0; i < width; ++i) wires.push_back({r % 2 ? width - 1 - i : i, y});
        wires.push_back({r % 2 ? 0 : width - 1, y + 1});
        if (r % 5 == 0) batts += entry(r % 2 ? width : -1, y);
    }
    wires.resize(static_cast<size_t>(count));
    std::string text = "<stage><wires>";
    for (auto [x, y] : wires) text += entry(x, y);
    return text + "</wires><batts>" + batts + "</batts><switches>" + sws +
           "</switches><gate x=\"40\" y=\"-5\" /></stage>";
}

using Built = bench::BuiltStage;

void BM_FirstShapeAndPowerPass2000(benchmark::State& state) {
    static const std::string text = snakeStage(2000, 49, 0);
    Built b(text);
    state.counters["wires"] = static_cast<double>(b.e->wires.size());
    for (auto _ : state) {
        b.e->checkedWires = false;
        b.e->checkWires();
        b.e->checkBatts();
    }
}

// 60 wires and 4 switches, pressed and released in turn, as a re-evaluation after a frame
// in which a switch changed.
void BM_ReEvaluation60Wires4Switches(benchmark::State& state) {
    static const std::string text = snakeStage(60, 8, 4);
    Built b(text);
    state.counters["wires"] = static_cast<double>(b.e->wires.size());
    auto& log = static_cast<RecordingAudio&>(*b.p.audio).log;
    int turn = 0;
    for (auto _ : state) {
        Switch& s = *b.e->switches[turn++ % 4];
        s.active = !s.active;
        b.e->checkShiftChange();
        log.clear();
        b.e->sparkEffects.clear();
    }
}

BENCHMARK(BM_FirstShapeAndPowerPass2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReEvaluation60Wires4Switches)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halvo
