#pragma once
// A stage built on a headless platform, for the benchmarks that time what runs on it.

#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "world/engine.h"
#include "world/stage_text.h"

namespace halvo::bench {

struct BuiltStage {
    Platform p;
    std::unique_ptr<HalvosEngine> e;
    explicit BuiltStage(const std::string& text) {
        SoundControl::attach(p.audio.get(), &p.random);
        pugi::xml_document doc;
        std::string error;
        parseStageText(text, doc, error);
        e = std::make_unique<HalvosEngine>(p);
        p.root.addChild(e.get());
        e->init();
        e->setSize({1024, 912});
        e->buildFromXML(doc, "1");
    }
};

}  // namespace halvo::bench
