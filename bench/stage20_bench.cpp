// One frame of stage 20 played with its solution, alone and side by side with copies of
// itself: a frame of N copies should cost no more than N frames of one.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "built_stage.h"
#include "platform/bounded_read.h"
#include "shell/catalogue.h"
#include "sim/key_script.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

// Stage 20 and `copies - 1` more of it to its right, each 48 cells on; only the first keeps
// the gate.
std::string sideBySide(int copies) {
    StageDescription one, all;
    std::string error;
    readStageText(readCatalogue(CATALOGUETEXT).at(20), one, error);
    constexpr double APART = 48;  // cells; the stage spans about 40
    for (int k = 0; k < copies; ++k) {
        double dx = APART * k;
        auto shifted = [&](auto list, double by) {
            for (auto& e : list) e.x += by;
            return list;
        };
        auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
        append(all.blocks, shifted(one.blocks, dx));
        append(all.tubeBlocks, shifted(one.tubeBlocks, dx));
        append(all.doors, shifted(one.doors, dx));
        append(all.lavas, shifted(one.lavas, dx));
        append(all.wires, shifted(one.wires, dx));
        append(all.batts, shifted(one.batts, dx));
        append(all.switches, shifted(one.switches, dx));
        append(all.bouncies, shifted(one.bouncies, dx));
        append(all.tazers, shifted(one.tazers, dx));
        append(all.enemies, shifted(one.enemies, dx * BLOCKSIZE));
        append(all.keys, shifted(one.keys, dx));
    }
    all.gate = one.gate;
    return writeStageText(all);
}

std::vector<Hold> solution() {
    std::string text, error;
    std::vector<Hold> holds;
    readBoundedFile(std::string(HALVO_DATA_DIR) + "/stage20.inputs", MAXSTAGETEXT, text);
    parseInputs(text, holds, error);
    return holds;
}

// Stage 20 in play from its start, with its solution's keys.
struct Playing {
    bench::BuiltStage stage;
    KeyScript script;
    Playing(const std::string& text, const std::vector<Hold>& holds) : stage(text), script(holds) {
        stage.e->startEngine();
    }
    bool over() const { return stage.e->win || stage.e->dead || script.done(); }
};

void BM_Stage20Frame(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    const std::string text = sideBySide(copies);
    const std::vector<Hold> holds = solution();
    auto play = std::make_unique<Playing>(text, holds);
    for (auto _ : state) {
        play->script.step(play->stage.p.root);
        play->stage.p.runFrame();
        static_cast<RecordingAudio&>(*play->stage.p.audio).log.clear();
        // The stage is kept in play: once won, it starts again.
        if (play->over()) {
            state.PauseTiming();
            play = std::make_unique<Playing>(text, holds);
            state.ResumeTiming();
        }
    }
    state.counters["monsters"] = static_cast<double>(play->stage.e->enemies.size());
}

BENCHMARK(BM_Stage20Frame)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halvo
