#include "assets/asset_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "audio/sound_control.h"

namespace halvo {

namespace {

constexpr double CELL = 40;

// One cell, drawn from the clip's origin.
Rect cellBounds() { return {0, 0, CELL, CELL}; }

void buildingBlock(Timeline& t) {
    // Frames 1..9 hold the still looks; the tube closes over 10..30 and opens over 31..50.
    t.frameCount = 50;
    t.bounds = cellBounds();
    t.label("invis", 2).label("lava", 3).label("doorElec", 4).label("doorKeyRed", 5);
    t.label("doorKeyBlue", 6).label("doorKeyGreen", 7).label("tube", 10).label("tubeOpen", 31);
    t.stopAt(1).stopAt(30).stopAt(50);
}

void gate(Timeline& t) {
    t.frameCount = 1;
    t.bounds = cellBounds();
    t.stopAt(1);
}

void switchClip(Timeline& t) {
    t.frameCount = 20;
    t.bounds = cellBounds();
    t.label("off", 1).label("on", 10);
    t.stopAt(1);
    t.script(10, [](Clip&) { SoundControl::switched(); });
}

void wire(Timeline& t) {
    // The shape pass names one look per combination of contact letters; frame 1 is bare.
    t.frameCount = 17;
    t.bounds = cellBounds();
    static const char* shapes[] = {"NONE", "T",  "B",   "TB",  "L",   "R",   "LR",  "TL",
                                   "TR",   "TLR", "BL", "BR",  "BLR", "TBL", "TBR", "TBLR"};
    int f = 2;
    for (const char* s : shapes) t.label(s, f++);
    t.stopAt(1);
}

void carriable(Timeline& t) {
    t.frameCount = 1;
    t.bounds = cellBounds();
    t.stopAt(1);
}

void bouncy(Timeline& t) {
    t.frameCount = 12;
    t.bounds = cellBounds();
    t.stopAt(1);
    t.script(2, [](Clip&) { SoundControl::bouncy(); });
}

void key(Timeline& t) {
    t.frameCount = 4;
    t.bounds = cellBounds();
    t.label("keyRed", 2).label("keyBlue", 3).label("keyGreen", 4);
    t.stopAt(1);
}

void enemy(Timeline& t) {
    t.frameCount = 1;
    t.bounds = {-20, -30, 40, 30};
    t.stopAt(1);
}

void player(Timeline& t) {
    t.frameCount = 1;
    t.bounds = {-20, -58, 40, 58};
    t.stopAt(1);
}

struct Registry {
    std::map<std::string, std::unique_ptr<Timeline>, std::less<>> timelines;
    std::mutex mutex;

    Registry() {
        add("BuildingBlock", buildingBlock);
        add("Gate", gate);
        add("Switch", switchClip);
        add("Wire", wire);
        add("Battery", carriable);
        add("Tazer", carriable);
        add("BouncyBlock", bouncy);
        add("Key", key);
        add("Enemy", enemy);
        add("Player", player);
    }
    void add(const std::string& name, void (*make)(Timeline&)) {
        auto t = std::make_unique<Timeline>();
        t->className = name;
        make(*t);
        timelines[name] = std::move(t);
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

const Timeline& AssetLibrary::timeline(std::string_view className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.timelines.find(className);
    if (it != r.timelines.end()) return *it->second;
    auto t = std::make_unique<Timeline>();
    t->className = std::string(className);
    t->stopAt(1);
    auto& ref = *t;
    r.timelines[std::string(className)] = std::move(t);
    return ref;
}

bool AssetLibrary::has(std::string_view className) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.timelines.count(className) > 0;
}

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
