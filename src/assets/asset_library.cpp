#include "assets/asset_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "assets/frame_art.h"
#include "assets/timelines.h"

namespace halvo {

namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<Timeline>, std::less<>> byName;
    std::mutex mutex;

    Registry() {
        timelines::Add add = [this](const std::string& name) -> Timeline& {
            // Adding a name again replaces its timeline, which ends the life of the one returned
            // before.
            auto& t = byName[name];
            t = std::make_unique<Timeline>();
            t->className = name;
            return *t;
        };
        timelines::pieces(add);
        timelines::actors(add);
        timelines::interfaceAndEffects(add);
        // Bounds that a maker did not fix follow the art over all the clip's frames.
        for (auto& [name, t] : byName) {
            // This waits until the makers have returned, since it reads the frame count they leave
            // in each clip.
            if (t->bounds.empty()) t->bounds = artBounds(name, t->frameCount);
        }
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// The reference stays good after the lock is released: each timeline sits on the heap behind its
// map entry, and no entry is removed or replaced once the registry is built.
const Timeline& AssetLibrary::timeline(std::string_view className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(className);
    if (it != r.byName.end()) return *it->second;
    auto t = std::make_unique<Timeline>();
    t->className = std::string(className);
    t->stopAt(1);
    // Taken before the move below, which leaves t null.
    auto& ref = *t;
    r.byName[std::string(className)] = std::move(t);
    return ref;
}

// Also true for an unknown name once timeline() has been asked for it, as that call stores it.
bool AssetLibrary::has(std::string_view className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.byName.count(className) > 0;
}

// The label matters only for blocks, switches and keys; one not listed there gets the plain block,
// unlit switch or grey key.
StandInLook AssetLibrary::standIn(std::string_view cls, std::string_view label) {
    if (cls == "BuildingBlock") {
        if (label == "invis") return {0, "", true};
        if (label == "lava") return {0xE8561CFF, "lava"};
        if (label == "tube") return {0x5A7FA8FF, "tube"};
        if (label == "tubeOpen") return {0x8FD3FFFF, "open"};
        if (label == "doorElec") return {0xF2C230FF, "elec"};
        if (label == "doorKeyRed") return {0xD8383CFF, "red"};
        if (label == "doorKeyBlue") return {0x3C6FD8FF, "blue"};
        if (label == "doorKeyGreen") return {0x3CB04CFF, "green"};
        return {0x8A5A32FF, "block"};
    }
    if (cls == "Gate") return {0x7CE0C8C0, "gate"};
    if (cls == "Switch") return {label == "on" ? 0x6CE06CFFu : 0x507050FFu, "switch"};
    if (cls == "Wire") return {0x404040FF, "wire"};
    if (cls == "Battery") return {0x30C060FF, "batt"};
    if (cls == "Tazer") return {0xC040E0FF, "tazer"};
    if (cls == "BouncyBlock") return {0xF080B0FF, "bouncy"};
    if (cls == "Key") {
        if (label == "keyRed") return {0xD8383CFF, "key"};
        if (label == "keyBlue") return {0x3C6FD8FF, "key"};
        if (label == "keyGreen") return {0x3CB04CFF, "key"};
        return {0xB0B0B0FF, "key"};
    }
    if (cls == "Enemy") return {0x7B3FA0FF, "monster"};
    if (cls == "Player") return {0xE0E0F0FF, "robot"};
    return {0x808080FF, std::string(cls)};
}

}  // namespace halvo
