// One frame of the frame loop, and one re-evaluation, on the largest stage at hand.

#include <benchmark/benchmark.h>

#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "shell/fallback_stage.h"
#include "sim/player.h"
#include "world/engine.h"
#include "world/stage_text.h"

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

struct Running {
    Platform p;
    std::unique_ptr<HalvosEngine> e;
    explicit Running(const std::string& text) {
        SoundControl::attach(p.audio.get(), &p.random);
        pugi::xml_document doc;
        std::string error;
        parseStageText(text, doc, error);
        e = std::make_unique<HalvosEngine>(p);
        p.root.addChild(e.get());
        e->init();
        e->setSize({1024, 912});
        e->buildFromXML(doc, "1");
        e->startEngine();
        KeyEvent right{keycode::RIGHT};
        p.root.dispatchKeyDown(right);  // keep walking, so the halves keep sliding
    }
};

void BM_Frame(benchmark::State& state) {
    static const std::string text = wideStage();
    Running r(text);
    for (auto _ : state) {
        r.p.runFrame();
        if (r.e->player->y > 400 || r.e->win) r.e->player->y = -100;
        static_cast<RecordingAudio&>(*r.p.audio).log.clear();
    }
}

void BM_ReEvaluation(benchmark::State& state) {
    static const std::string text = wideStage();
    Running r(text);
    for (auto _ : state) r.e->checkShiftChange();
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReEvaluation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halvo
