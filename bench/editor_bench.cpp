// The editor's save, which runs at every release of the mouse button: the stage text written
// from the pieces and both stores written atomically to disk. A drag must never stutter.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "editor/editor_mode.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "sim/engine.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

void BM_EditorSave(benchmark::State& state) {
    std::string templ = (fs::temp_directory_path() / "halvo-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    {
        Platform p;
        p.dataDir = templ;
        p.debug = nullptr;
        SoundControl::attach(p.audio.get(), &p.random);
        auto wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        // The largest built-in stage, opened in the editor.
        wrapper->main->runStage("20", true);
        EditorMode* editor = wrapper->main->editorMode;
        for (auto _ : state) {
            // A different text each time, as after a drag: an unchanged store is not written.
            editor->engine.blocks.front()->scaleX = 1 + static_cast<double>(state.iterations() % 2);
            editor->editorExport();
        }
        p.root.removeChild(wrapper.get());
    }
    fs::remove_all(templ);
}

BENCHMARK(BM_EditorSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halvo
