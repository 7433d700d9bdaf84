#pragma once
// A stage built on a headless platform, for the benchmarks that time what runs on it.

#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

namespace halvo::bench {

struct BuiltStage {
    Platform p;
    std::unique_ptr<HalvosEngine> e;
    explicit BuiltStage(const std::string& text) {
        SoundControl::attach(p.audio.get(), &p.random);
        StageDescription stage;
        std::string error;
        readStageText(text, stage, error);
        e = makeEngine(p, p.root, stage);
    }
};

}  // namespace halvo::bench
