// The "/" export of the stage slots into the paste area, and the select screen's frames while
// the slot tools' panel shows that export, on a store of 200 slots of 20 KB each (4 MB): the
// export must fill the area at once, and the screen must keep its 30 frames per second while
// the area shows it, and while it is being edited.

#include <benchmark/benchmark.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_app.h"
#include "shell/halvos_main.h"
#include "shell/slot_panel.h"
#include "shell/slot_tools.h"
#include "shell/stage_select.h"

namespace halvo {
namespace {

constexpr int SLOTS = 200;
constexpr std::size_t SLOTBYTES = 20 * 1024;

// A stage text of about SLOTBYTES: a long run of blocks.
std::string bigStage(int n) {
    std::string text = "<stage><blocks>";
    for (int i = 0; text.size() + 64 < SLOTBYTES; ++i) {
        text += "<b x=\"" + std::to_string(i % 40 - 20) + "\" y=\"" + std::to_string(n % 13) + "\" sx=\"1\" sy=\"1\" />";
    }
    return text + "</blocks><gate x=\"0\" y=\"0\" /></stage>";
}

// The game in memory with the full store, on its select screen.
struct FullStore {
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    HalvosMain* main = nullptr;
    FullStore() {
        p.debug = nullptr;  // the export is written to the console too; that is not measured
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(1024, 912);
        main = wrapper->main.get();
        auto& stages = slots::field(main->stageStore->data, "stages");
        for (int n = 1; n <= SLOTS; ++n) slots::setText(stages, n, bigStage(n));
    }
    ~FullStore() { p.root.removeChild(wrapper.get()); }
    SlotTools& tools() { return *main->stageSelect->slotTools; }
};

void BM_SlashExportFillsThePasteArea(benchmark::State& state) {
    FullStore game;
    for (auto _ : state) {
        game.tools().fields.text_paste.clear();
        KeyEvent slash{keycode::SLASH};
        game.p.root.dispatchKeyDown(slash);
        KeyEvent up{keycode::SLASH};
        game.p.root.dispatchKeyUp(up);
        benchmark::DoNotOptimize(game.tools().fields.text_paste.data());
    }
    state.counters["bytes"] = double(game.tools().fields.text_paste.size());
}
BENCHMARK(BM_SlashExportFillsThePasteArea)->Unit(benchmark::kMillisecond);

// Frames of the select screen drawn in a real (offscreen) window with the panel open and the
// export in its paste area; with `editing`, the area has been clicked and has the keyboard.
void selectScreenFrames(benchmark::State& state, bool editing) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    {
        FullStore game;
        std::string error;
        auto window = SdlWindow::open(1024, 912, false, error);
        if (!window) {
            state.SkipWithError(error.c_str());
            SDL_Quit();
            return;
        }
        StageSelect& select = *game.main->stageSelect;
        select.toggleSlots();
        game.tools().exportSlots();
        auto frame = [&] {
            game.p.runFrame();
            window->render(game.p.root);
            window->present();
        };
        frame();
        if (editing) {
            const FormItem& area = *select.slotPanel->form.item("text_paste");
            Point at = select.slotPanel->form.localToGlobal({area.box.x + 40, area.box.y + 40});
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = int(at.x), e.button.y = int(at.y);
            window->formsTake(e);
            frame();
            e.type = SDL_MOUSEBUTTONUP;
            window->formsTake(e);
            frame();
        }
        double slowest = 0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            frame();
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["slowest_ms"] = slowest;
    }
    SDL_Quit();
}

void BM_SelectScreenShowingTheExport(benchmark::State& state) { selectScreenFrames(state, false); }
void BM_SelectScreenEditingTheExport(benchmark::State& state) { selectScreenFrames(state, true); }
BENCHMARK(BM_SelectScreenShowingTheExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectScreenEditingTheExport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvo
