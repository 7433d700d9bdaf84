// A stage text from outside, built and played: the bytes before the first '<' say which keys
// are held frame by frame, the rest is the stage text. It is read, built on a headless
// platform and played for a hundred frames; then the stage the engine describes is written
// and read back, which must give the same text again.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_one.h"
#include "fuzz_support.h"
#include "platform/events.h"
#include "sim/engine.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

namespace {

using namespace halvo;

constexpr int FRAMES = 100;
// Bit i of a key byte holds KEYS[i]; its top three bits hold it for 1, 6, ..., 36 frames.
constexpr int KEYS[] = {keycode::LEFT, keycode::RIGHT, keycode::UP, keycode::DOWN, keycode::BACKSPACE};
constexpr int KEYMASK = 0x1F;
constexpr int HOLDSTEP = 5;

// The keys held in each frame, from the key bytes; nothing once they run out.
std::vector<int> keysPerFrame(std::string_view keyBytes) {
    std::vector<int> masks;
    for (unsigned char b : keyBytes) {
        int frames = 1 + (b >> 5) * HOLDSTEP;
        for (int i = 0; i < frames && static_cast<int>(masks.size()) < FRAMES; ++i) masks.push_back(b & KEYMASK);
    }
    masks.resize(FRAMES, 0);
    return masks;
}

// The written form of a description must read back, and read back as itself.
void checkRoundTrip(const StageDescription& stage, const char* what) {
    std::string text = writeStageText(stage), error;
    StageDescription again;
    if (!readStageText(text, again, error)) fuzz::fail(std::string(what) + " does not read back: " + error);
    if (writeStageText(again) != text) fuzz::fail(std::string(what) + " reads back as another stage: " + text);
}

}  // namespace

int fuzzOne(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = std::min(input.find('<'), input.size());
    std::string_view text = input.substr(split);

    StageDescription stage;
    std::string error;
    if (!readStageText(text, stage, error)) return 0;
    checkRoundTrip(stage, "the stage read");

    fuzz::Headless headless;
    Platform& platform = headless.platform;
    std::unique_ptr<HalvosEngine> engine = makeEngine(platform, platform.root, stage);
    bool ended = false;
    // As the shell does, nothing of the engine runs once it has reported its end.
    Connection end = engine->ended.connect([&](bool, const std::string&) {
        ended = true;
        engine->paused = true;
    });
    engine->startEngine();

    int held = 0;
    for (int mask : keysPerFrame(input.substr(0, split))) {
        for (std::size_t k = 0; k < std::size(KEYS) && !ended; ++k) {
            int bit = 1 << k;
            if ((held & bit) == (mask & bit)) continue;
            KeyEvent e{KEYS[k]};
            if (mask & bit) platform.root.dispatchKeyDown(e);
            else platform.root.dispatchKeyUp(e);
            held ^= bit;
        }
        if (ended) break;
        platform.runFrame();
    }

    checkRoundTrip(engine->describe(), "the stage the engine describes");
    end.disconnect();
    engine->destroy();
    return 0;
}
