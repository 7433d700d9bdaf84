// The SDL mixer backend on SDL's dummy sound device: sounds made ahead of play.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "assets/sound_synth.h"

namespace halvo {
namespace {

TEST(SdlAudio, MakesEverySoundAhead) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        std::unique_ptr<SdlAudio> audio = SdlAudio::open();
        ASSERT_TRUE(audio);
        audio->makeEverySound();
        // Off the program's thread here: wait until every piece has been handed over.
        auto allMade = [&] {
            for (const auto* ids : {&cueSoundIds(), &musicIds()}) {
                for (const std::string& id : *ids) {
                    if (audio->lengthMs(id) <= 0) return false;
                }
            }
            return true;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!allMade() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio->pump();
        }
        ASSERT_TRUE(allMade());
        EXPECT_GT(audio->lengthMs("game1"), 10'000);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
}  // namespace halvo
