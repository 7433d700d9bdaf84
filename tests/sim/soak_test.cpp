// Every built-in stage played for a long time on random keys: whatever the player does, no
// position goes bad and the robot stays inside the playfield's wrap range. A stage that ends
// (a win, a fall into lava) starts over and the keys play on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "platform/signal.h"
#include "shell/builtin_stages.h"
#include "shell/catalogue.h"
#include "sim/enemy.h"
#include "sim/key_script.h"
#include "sim/make_engine.h"
#include "sim/player.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

constexpr int SEQUENCES = 20;
constexpr int FRAMES = 3000;
// The longest stretch one set of keys is held, in frames.
constexpr int LONGESTHOLD = 40;

// A small seeded generator of the test's own (splitmix64), so the sequences never change
// with the library or the platform.
struct Chance {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// FRAMES frames of random sets of the arrow keys, each held for a short stretch. Never
// Backspace: it would only end the stage.
std::vector<Hold> randomKeys(uint64_t seed) {
    static constexpr int ARROWS[] = {keycode::LEFT, keycode::RIGHT, keycode::UP, keycode::DOWN};
    Chance chance{seed};
    std::vector<Hold> holds;
    for (int64_t left = FRAMES; left > 0;) {
        Hold h;
        h.frames = std::min<int64_t>(1 + chance.below(LONGESTHOLD), left);
        int set = chance.below(16);
        for (int i = 0; i < 4; ++i) {
            if (set & (1 << i)) h.keys.push_back(ARROWS[i]);
        }
        left -= h.frames;
        holds.push_back(std::move(h));
    }
    return holds;
}

// What is wrong with the engine's positions after a frame, or nothing.
std::string badPositions(const HalvosEngine& e) {
    std::ostringstream o;
    const Player& p = *e.player;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) o << " robot at " << p.x << "," << p.y;
    else if (std::abs(p.y) > tuning::WRAPY) o << " robot outside the wrap range at y " << p.y;
    if (!std::isfinite(p.v.x) || !std::isfinite(p.v.y)) o << " robot speed " << p.v.x << "," << p.v.y;
    for (const auto& m : e.enemies) {
        if (!std::isfinite(m->x) || !std::isfinite(m->y)) o << " monster at " << m->x << "," << m->y;
    }
    auto carriables = [&](const auto& list, const char* kind) {
        for (const auto& c : list) {
            if (!std::isfinite(c->x) || !std::isfinite(c->y)) o << " " << kind << " at " << c->x << "," << c->y;
        }
    };
    carriables(e.batts, "battery");
    carriables(e.keys, "key");
    carriables(e.tazers, "tazer");
    carriables(e.bouncies, "bouncy block");
    for (const Layer* l : {e.blockLayerTop.get(), e.blockLayerBottom.get()}) {
        if (!std::isfinite(l->x) || !std::isfinite(l->X)) o << " half at " << l->x << " toward " << l->X;
    }
    return o.str();
}

struct Soak : ::testing::TestWithParam<int> {};

TEST_P(Soak, RandomKeysNeverPutAPositionOutOfBounds) {
    const int n = GetParam();
    if (!std::filesystem::exists(test::builtinStageFile(n))) {
        if (test::builtinStagesRequired()) FAIL() << "no stage " << n;
        GTEST_SKIP();
    }
    StageDescription stage;
    std::string error;
    ASSERT_TRUE(readStageText(readCatalogue(CATALOGUETEXT).at(n), stage, error)) << error;

    for (int sequence = 0; sequence < SEQUENCES; ++sequence) {
        const uint64_t seed = uint64_t(n) * 1000 + uint64_t(sequence);
        // The engine says each win on the console; hundreds of them would only hide a fault.
        std::ostream quiet(nullptr);
        Platform platform;
        platform.debug = &quiet;
        SoundControl::attach(platform.audio.get(), &platform.random);
        // Whatever way this sequence ends, the sound manager is not left on a dead platform.
        struct Detach {
            ~Detach() { SoundControl::attach(nullptr, nullptr); }
        } detach;
        auto& heard = static_cast<RecordingAudio&>(*platform.audio).log;
        KeyScript script(randomKeys(seed));
        EngineOptions options;
        options.key = std::to_string(n);
        options.seed = seed;
        std::unique_ptr<HalvosEngine> engine;
        bool ended = false;
        int starts = 0;
        Connection end;
        auto start = [&] {
            if (engine) {
                end.disconnect();
                engine->destroy();
                platform.root.removeChild(engine.get());
            }
            engine = makeEngine(platform, platform.root, stage, options);
            end = engine->ended.connect([&](bool, const std::string&) { ended = true; });
            engine->startEngine();
            ended = false;
            ++starts;
            // A stage started over draws on from where the chances had got to.
            options.seed.reset();
        };
        start();
        for (int frame = 1; frame <= FRAMES; ++frame) {
            script.step(platform.root);
            platform.runFrame();
            std::string bad = badPositions(*engine);
            ASSERT_EQ(bad, "") << "stage " << n << ", seed " << seed << ", frame " << frame << ", start " << starts;
            if (ended) start();
            heard.clear();
        }
        end.disconnect();
        engine->destroy();
        platform.root.removeChild(engine.get());
    }
}

// One test per stage, so that the stages run side by side.
INSTANTIATE_TEST_SUITE_P(EveryBuiltInStage, Soak, ::testing::Range(1, test::BUILTINSTAGES + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "stage" + std::to_string(info.param); });

}  // namespace
}  // namespace halvo
