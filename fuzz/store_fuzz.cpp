// A store file from outside, through start-up: the first byte picks which of the three stores
// the rest is (its value modulo 3: stages, settings, user stages), written into an empty data
// folder. The game starts there, shows the select screen for a few frames, exports the stored
// stages, opens the stages as a win of the last one does, and shuts down. Whatever the file
// held, a stage store that was refilled at start-up exports the catalogue text exactly, and the
// store the game leaves behind opens again without a complaint.
//
// No stage is played: what a stage does comes from the catalogue the program carries, not from
// the stores, and building one would cost more than all the rest.

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_one.h"
#include "fuzz_support.h"
#include "platform/local_store.h"
#include "shell/catalogue.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"

namespace {

using namespace halvo;
namespace fs = std::filesystem;

constexpr const char* STORES[] = {STAGESTORE, SETTINGSSTORE, USERSTAGESTORE};
constexpr int SELECTFRAMES = 5, AFTERFRAMES = 3;
constexpr int64_t LASTSTAGE = 20;
// The stage store's slots are kept as they are only when it says it was filled from this very
// program's catalogue text, which no seed can spell for long: the stages change. This word,
// anywhere in the file, stands for that text as the inside of a JSON string.
constexpr std::string_view CATALOGUEWORD = "%CATALOGUE%";

// One data folder for the whole run, emptied before each input and removed at the end. It lies
// in memory where there is a memory file system: every store write is an fsync.
struct DataDir {
    fs::path path;
    DataDir() {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (base / "halvo-store-fuzz-XXXXXX").string();
        if (!::mkdtemp(name.data())) fuzz::fail("cannot make a data folder under " + base.string());
        path = name;
    }
    ~DataDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void empty() const {
        for (const auto& entry : fs::directory_iterator(path)) fs::remove_all(entry.path());
    }
};

const std::string& catalogueAsJsonText() {
    static const std::string text = [] {
        std::string quoted = nlohmann::json(std::string(CATALOGUETEXT)).dump();
        return quoted.substr(1, quoted.size() - 2);
    }();
    return text;
}

std::string withCatalogue(std::string_view file) {
    std::string out;
    for (std::size_t at = 0;;) {
        std::size_t word = file.find(CATALOGUEWORD, at);
        out += file.substr(at, word == std::string_view::npos ? std::string_view::npos : word - at);
        if (word == std::string_view::npos) return out;
        out += catalogueAsJsonText();
        at = word + CATALOGUEWORD.size();
    }
}

void frames(Platform& platform, int n) {
    for (int i = 0; i < n; ++i) platform.runFrame();
}

}  // namespace

int fuzzOne(const uint8_t* data, std::size_t size) {
    static const DataDir dir;
    if (size == 0) return 0;
    dir.empty();
    const char* store = STORES[data[0] % 3];
    {
        std::ofstream out(dir.path / (std::string(store) + ".json"), std::ios::binary);
        out << withCatalogue(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
        if (!out) fuzz::fail("cannot write the store file");
    }

    // Start-up refills the stages unless the store says they came from this catalogue text.
    bool refilled = true;
    if (auto before = LocalStore::open(dir.path.string(), STAGESTORE, nullptr, true)) {
        auto used = before->data.find("used");
        refilled = used == before->data.end() || *used != CATALOGUETEXT;
    }

    {
        fuzz::Headless headless;
        Platform& platform = headless.platform;
        platform.dataDir = dir.path.string();
        auto wrapper = std::make_unique<HalvoWrapper>(platform);
        platform.root.addChild(wrapper.get());
        frames(platform, SELECTFRAMES);
        std::string exported = wrapper->main->exportAllStages();
        if (refilled && exported != CATALOGUETEXT) fuzz::fail("a refilled stage store exports another text");
        wrapper->main->stageSelect->openStages(LASTSTAGE);
        frames(platform, AFTERFRAMES);
        platform.root.removeChild(wrapper.get());
        wrapper.reset();
        platform.releaseDeferred();
    }

    // The other two stores hold only what the game itself made from nothing.
    std::ostringstream said;
    auto again = LocalStore::open(dir.path.string(), store, &said, true);
    if (!again || !said.str().empty()) fuzz::fail(std::string("store ") + store + " left unreadable: " + said.str());
    return 0;
}
