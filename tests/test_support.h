#pragma once
// Small fixtures shared by the tests: a headless platform with a stage built on it.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "world/engine.h"
#include "world/stage_text.h"

namespace halvo::test {

// A stage text from its sections' inner XML, e.g. stage("<blocks><b x='1' .../></blocks>").
inline std::string stage(const std::string& inner) { return "<stage>" + inner + "</stage>"; }

struct Stage {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;

    explicit Stage(const std::string& text, bool editor = false) {
        SoundControl::attach(platform.audio.get(), &platform.random);
        pugi::xml_document doc;
        std::string error;
        EXPECT_TRUE(parseStageText(text, doc, error)) << error;
        engine = std::make_unique<HalvosEngine>(platform);
        platform.root.addChild(engine.get());
        engine->init();
        if (editor) engine->initEditor();
        engine->setSize({1024, 912});
        engine->x = 512;
        engine->y = 480;
        engine->buildFromXML(doc, "1");
    }
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(*platform.audio); }
    HalvosEngine& operator*() { return *engine; }
    HalvosEngine* operator->() { return engine.get(); }
};

}  // namespace halvo::test
