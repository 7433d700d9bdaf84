// `halvo-sim slots`: one stage slot tool run on the stage store, through the same code as the
// select screen's slot panel, the arguments typed into that tool's fields.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "sim_common.h"

#include "audio/sound_control.h"
#include "platform/bounded_read.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "shell/slot_tools.h"
#include "sim/engine.h"

namespace halvo {

namespace {

constexpr const char* USAGE =
    "usage: slots copy FROM TO | clear N | blank N | delete N | paste N | backup | play-code | export "
    "[--data-dir DIR]";

// A paste area's text: the whole catalogue's export is some hundreds of kilobytes, and 64 MiB
// is far past any store a person fills.
constexpr std::size_t MAXPASTE = 64 * 1024 * 1024;

int bad(const std::string& why) {
    std::cerr << "halvo-sim: " << why << "\n";
    return EXIT_BADINPUT;
}

}  // namespace

int slotsCommand(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::string dataDir;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return bad("--data-dir needs a directory");
            dataDir = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) return bad(USAGE);
    const std::string& op = words[0];
    std::size_t want = op == "copy" ? 2
                       : op == "clear" || op == "blank" || op == "delete" || op == "paste" ? 1
                       : op == "backup" || op == "play-code" || op == "export" ? 0
                                                                               : std::string::npos;
    if (want == std::string::npos || words.size() != want + 1) return bad(USAGE);

    std::string pasted;
    if (op == "paste" || op == "play-code") {
        // The paste area's text, byte for byte.
        if (readBounded(std::cin, MAXPASTE, pasted) != BoundedRead::ok) return bad("cannot read the paste area's text");
    }
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) return bad("cannot make data dir " + dataDir + ": " + ec.message());
    }

    // The shell's start-up, as the game's: the stores loaded and the stage store refreshed.
    Platform platform;
    platform.dataDir = dataDir;
    SoundControl::attach(platform.audio.get(), &platform.random);
    auto wrapper = std::make_unique<HalvoWrapper>(platform);
    platform.root.addChild(wrapper.get());
    SlotTools tools(*wrapper->main);
    SlotFields& f = tools.fields;
    f.text_paste = pasted;
    bool acted = false;
    if (op == "copy") f.copyFrom = words[1], f.copyTo = words[2], acted = tools.doCopy();
    else if (op == "clear") f.clearFrom = words[1], acted = tools.doClear();
    else if (op == "blank") f.blankAt = words[1], acted = tools.doBlank();
    else if (op == "delete") f.deleteFrom = words[1], acted = tools.doDelete();
    else if (op == "paste") f.pasteTo = words[1], acted = tools.doPaste();
    else if (op == "backup") acted = tools.doBackup();
    else if (op == "play-code") {
        acted = tools.doPlayCode();
        if (acted && wrapper->main->engine) std::cout << wrapper->main->engine->stageNum << "\n";
    } else {
        // What "/" puts in the paste area, as it stands, with no line break after it.
        acted = tools.exportSlots();
        if (acted) std::cout << f.text_paste << std::flush;
    }
    if (!acted) std::cerr << "halvo-sim: ignored: " << tools.ignored << "\n";
    platform.root.removeChild(wrapper.get());
    wrapper.reset();
    platform.releaseDeferred();
    return 0;
}

}  // namespace halvo
