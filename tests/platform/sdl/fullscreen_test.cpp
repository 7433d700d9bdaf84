/*
 * Checks that the full-screen switch answers to its keys, is saved, and comes back at the next
 * start. Made-up SDL key events go straight into the dispatcher, and the tests then look at the
 * window, the store in the data directory and the game's own state. A restart is played by taking
 * all the objects down and building them again over the same directory.
 */
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_input.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"
#include "sim/engine.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

// The game in a real window on SDL's offscreen driver, its stores in a directory that
// outlives each run, with F11 and Alt+Enter coming in as SDL key events.
struct Fullscreen : ::testing::Test {
    fs::path dir;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<InputDispatcher> input;
    std::unique_ptr<HalvoWrapper> wrapper;

    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // mkdtemp writes the name it chose over the X's, so it needs a writable string, which
        // afterwards holds the real path.
        std::string templ = (fs::temp_directory_path() / "halvo-fullscreen-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        start();
    }
    void TearDown() override {
        stop();
        fs::remove_all(dir);
    }
    // A start of the program on the same data: a new window, windowed as SDL opens it.
    void start() {
        stop();
        platform = std::make_unique<Platform>();
        platform->dataDir = dir.string();
        std::string error;
        window = SdlWindow::open(800, 600, false, error);
        ASSERT_NE(window, nullptr) << error;
        // Checked before the wrapper exists, so a window found full screen after start() was
        // switched by the steps below.
        ASSERT_FALSE(window->fullscreen());
        platform->window = window.get();
        input = std::make_unique<InputDispatcher>(*platform);
        SoundControl::attach(platform->audio.get(), &platform->random);
        wrapper = std::make_unique<HalvoWrapper>(*platform);
        platform->root.addChild(wrapper.get());
    }
    void stop() {
        // A null platform means nothing is running, which lets a test call stop() itself before
        // start() calls it again.
        if (!platform) return;
        // The wrapper goes while the platform and window it was built on still exist; the platform
        // goes last, once SoundControl has been handed nulls in place of pointers into it.
        wrapper.reset();
        platform->releaseDeferred();
        platform->resetWindow();
        input.reset();
        window.reset();
        SoundControl::attach(nullptr, nullptr);
        platform.reset();
    }
    void key(SDL_Keycode k, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        input->dispatch(e, window->renderer());
        platform->releaseDeferred();
    }
    void tap(SDL_Keycode k) {
        key(k, true);
        key(k, false);
    }
    nlohmann::json saved() { return LocalStore::open(dir.string(), "vostrelHalvos")->data; }
};

TEST_F(Fullscreen, F11AndAltEnterToggleItAndTheChoiceOutlastsARestart) {
    tap(SDLK_F11);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(saved()["fullscreen"], true);

    // Alt+Enter on the select screen changes the window and starts no stage.
    key(SDLK_LALT, true);
    // This Enter carries no modifier of its own: only the Alt press sent before it makes it
    // Alt+Enter.
    tap(SDLK_RETURN);
    key(SDLK_LALT, false);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(wrapper->main->engine, nullptr);
    EXPECT_EQ(saved()["fullscreen"], false);
    tap(SDLK_RETURN);  // Enter alone is the focused box's again
    ASSERT_NE(wrapper->main->engine, nullptr);
    EXPECT_EQ(wrapper->main->engine->stageNum, "1");

    tap(SDLK_F11);  // during a stage too
    EXPECT_TRUE(window->fullscreen());
    start();
    EXPECT_TRUE(window->fullscreen()) << "restored at the next start";
    // Switching back before another restart shows that a saved false is restored as well as a
    // saved true.
    tap(SDLK_F11);
    start();
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(Fullscreen, AStoreWithoutTheChoiceOrWithAWrongOneOpensWindowed) {
    for (const char* text : {R"({"progress": 3, "music": true, "sound": true})",
                             R"({"progress": 3, "fullscreen": "yes"})"}) {
        stop();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // start() reads it.
        std::ofstream(dir / "vostrelHalvos.json") << text;
        start();
        EXPECT_FALSE(window->fullscreen()) << text;
        EXPECT_EQ(wrapper->main->stageSelect->progress(), 3) << "the rest of the store is read";
    }
}

}  // namespace
}  // namespace halvo
