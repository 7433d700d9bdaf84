#pragma once
// Small fixtures shared by the tests: a headless platform with a stage built on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/make_engine.h"
#include "sim/player.h"
#include "world/stage_text.h"

namespace halvo::test {

// A stage text from its sections' inner XML, e.g. stage("<blocks><b x='1' .../></blocks>").
inline std::string stage(const std::string& inner) { return "<stage>" + inner + "</stage>"; }

struct Stage {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;

    explicit Stage(const std::string& text, bool editor = false) {
        SoundControl::attach(platform.audio.get(), &platform.random);
        StageDescription description;
        std::string error;
        EXPECT_TRUE(readStageText(text, description, error)) << error;
        EngineOptions options;
        options.editor = editor;
        engine = makeEngine(platform, platform.root, description, options);
    }
    // The stage text of what the engine holds now.
    std::string text() const { return writeStageText(engine->describe()); }
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(*platform.audio); }
    HalvosEngine& operator*() { return *engine; }
    HalvosEngine* operator->() { return engine.get(); }
};

// A built stage whose frame loop runs, with keys to press and frames to step.
struct PlayingStage : Stage {
    explicit PlayingStage(const std::string& text) : Stage(text) { engine->startEngine(); }
    void press(int code) {
        KeyEvent e{code};
        platform.root.dispatchKeyDown(e);
    }
    void release(int code) {
        KeyEvent e{code};
        platform.root.dispatchKeyUp(e);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) platform.runFrame();
    }
    Player& robot() { return *engine->player; }
    // Puts the robot down at (x, y) and lets it settle there.
    void stand(double x, double y) {
        robot().x = x, robot().y = y;
        frames(2);
        ASSERT_TRUE(robot().grounded);
    }
};

}  // namespace halvo::test
