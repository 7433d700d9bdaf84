// One frame of the frame loop, and one re-evaluation, on the largest stage at hand.

#include <benchmark/benchmark.h>

#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "shell/fallback_stage.h"
#include "sim/player.h"
#include "sim/engine.h"
#include "world/stage_text.h"
#include "built_stage.h"

namespace halvo {
namespace {

// A wide stage: floors across both halves with many separate blocks, ledges above.
std::string wideStage() {
    std::string t = "<stage><blocks>";
    for (int x = -40; x < 40; x += 2) {
        for (int y : {-1, 0}) {
            t += "<b x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" sx=\"2\" sy=\"1\" />";
        }
        t += "<b x=\"" + std::to_string(x) + "\" y=\"-" + std::to_string(4 + (x & 3)) + "\" sx=\"1\" sy=\"1\" />";
    }
    return t + "</blocks><gate x=\"30\" y=\"-3\" /></stage>";
}

// A busy stage: 8 monsters, 60 wires in chains over both halves, 4 switches, 4 batteries,
// 8 electric doors, on the floors of the wide stage.
std::string busyStage() {
    std::string t = wideStage();
    t.resize(t.find("<gate"));
    t.replace(t.find("</blocks>"), 9, "</blocks><doors>");
    for (int i = 0; i < 8; ++i) {
        t += "<b x=\"" + std::to_string(-36 + i * 9) + "\" y=\"" + (i % 2 ? "1" : "-3") +
             "\" sx=\"1\" sy=\"2\" door=\"1\" />";
    }
    t += "</doors><wires>";
    for (int i = 0; i < 60; ++i) {
        int x = -35 + (i % 30) * 2 + (i / 30);
        t += "<b x=\"" + std::to_string(x) + "\" y=\"" + (i < 30 ? "-2" : "1") + "\" />";
    }
    t += "</wires><batts><b x=\"-30\" y=\"-2\" /><b x=\"10\" y=\"1\" /></batts><switches>";
    for (int i = 0; i < 4; ++i) t += "<b x=\"" + std::to_string(-20 + i * 12) + "\" y=\"-2\" />";
    t += "</switches><enemies>";
    for (int i = 0; i < 8; ++i) t += "<b x=\"" + std::to_string(-600 + i * 160) + "\" y=\"-120\" />";
    return t + "</enemies><gate x=\"30\" y=\"-3\" /></stage>";
}

struct Running : bench::BuiltStage {
    explicit Running(const std::string& text) : BuiltStage(text) {
        e->startEngine();
        KeyEvent right{keycode::RIGHT};
        p.root.dispatchKeyDown(right);  // keep walking, so the halves keep sliding
    }
};

// Times frames of a stage kept in play: after an outcome, or a fall past the floors, it
// starts again, out of the timing.
void playFrames(benchmark::State& state, const std::string& text) {
    auto r = std::make_unique<Running>(text);
    for (auto _ : state) {
        r->p.runFrame();
        if (r->e->dead || r->e->win || r->e->player->y > 400) {
            state.PauseTiming();
            r.reset();
            r = std::make_unique<Running>(text);
            state.ResumeTiming();
        }
        static_cast<RecordingAudio&>(*r->p.audio).log.clear();
    }
}

void BM_Frame(benchmark::State& state) {
    static const std::string text = wideStage();
    playFrames(state, text);
}

void BM_ReEvaluation(benchmark::State& state) {
    static const std::string text = wideStage();
    Running r(text);
    for (auto _ : state) r.e->checkShiftChange();
}

void BM_BusyFrame(benchmark::State& state) {
    static const std::string text = busyStage();
    playFrames(state, text);
}

void BM_BusyReEvaluation(benchmark::State& state) {
    static const std::string text = busyStage();
    Running r(text);
    for (auto _ : state) r.e->checkShiftChange();
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyReEvaluation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReEvaluation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halvo
