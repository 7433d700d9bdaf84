// Looks of the editor: the palette (its panel, the sixteen items that choose what a press
// places, the selector, the top bar and the three buttons), the handles on every piece, and
// the marker that outlines a block.

#include "assets/art_kit.h"
#include "assets/clip_frames.h"

namespace halvo::art {

namespace {

// Tall enough for a caption under each button.
constexpr double PANELW = 404, PANELH = 184;

// An item shows the piece it places, shrunk into a slot.
void item(Parts& out, std::string_view cls, int frame, bool cellOrigin, double scale) {
    add(out, "ed_slot");
    Parts look = lookOf(cls, frame);
    // Pieces of one cell have their origin at the top-left; the monster's is at its feet.
    if (cellOrigin) place(out, look, -20 * scale, -20 * scale, scale);
    else place(out, look, 0, 12, scale);
}

void handle(Parts& out, std::string_view sprite) {
    // Handles are shown at twice their size, so their sprites are drawn twice as large.
    add(out, sprite, 0, 0, 0.5, 0.5);
}

// The six buttons share the row under the items: each a little narrower than the button art.
constexpr double BUTTONWIDTH = 0.75;

void button(Parts& out, std::string_view icon) {
    add(out, "ed_button", 0, 0, BUTTONWIDTH, 1);
    add(out, icon);
}

}  // namespace

void editorLooks(LookTable& t) {
    t.add("EditorWindow", [](int, Parts& out) { ninePatch(out, -PANELW / 2, 0, PANELW, PANELH); });
    struct Item {
        const char* name;
        const char* cls;
        int frame;
    };
    using BF = BlockFrames;
    constexpr Item items[] = {
        {"addBlock", "BuildingBlock", BF::PLAIN},
        {"addTube", "BuildingBlock", BF::TUBEOPENEND},
        {"addElecDoor", "BuildingBlock", BF::DOORELEC},
        {"addRedDoor", "BuildingBlock", BF::DOORKEYRED},
        {"addBlueDoor", "BuildingBlock", BF::DOORKEYBLUE},
        {"addGreenDoor", "BuildingBlock", BF::DOORKEYGREEN},
        {"addLava", "BuildingBlock", BF::LAVA},
        {"addWire", "Wire", 8},  // the "LR" shape
        {"addBattery", "Battery", 1},
        {"addSwitch", "Switch", 1},
        {"addBouncyBlock", "BouncyBlock", 1},
        {"addTazer", "Tazer", 1},
        {"addRedKey", "Key", 2},
        {"addBlueKey", "Key", 3},
        {"addGreenKey", "Key", 4},
        {"addMonster", "Enemy", 1},
    };
    for (const Item& i : items) {
        std::string_view cls = i.cls;
        int frame = i.frame;
        bool cell = cls != "Enemy";
        t.add(i.name, [cls, frame, cell](int, Parts& out) { item(out, cls, frame, cell, cell ? 0.72 : 0.9); });
    }
    t.add("selector", [](int, Parts& out) { add(out, "ed_selector"); });
    t.add("topBar", [](int, Parts& out) { add(out, "ed_topbar"); });
    t.add("btnRestart", [](int, Parts& out) { button(out, "icon_restart"); });
    t.add("btnPlay", [](int, Parts& out) { button(out, "icon_play"); });
    t.add("btnTrace", [](int, Parts& out) { button(out, "icon_export"); });
    t.add("btnTest", [](int, Parts& out) { button(out, "icon_test"); });
    t.add("btnPublish", [](int, Parts& out) {
        add(out, "ed_button", 0, 0, BUTTONWIDTH, 1);
        add(out, "icon_globe", 0, 0, 0.62, 0.62);
    });
    t.add("btnUndo", [](int, Parts& out) { button(out, "icon_undo"); });
    t.add("btnRedo", [](int, Parts& out) { button(out, "icon_redo"); });
    t.add("modMove", [](int, Parts& out) { handle(out, "handle_move"); });
    t.add("modScale", [](int, Parts& out) { handle(out, "handle_scale"); });
    t.add("modRemove", [](int, Parts& out) { handle(out, "handle_remove"); });
    t.add("xMark", [](int, Parts& out) { add(out, "xmark"); });
}

}  // namespace halvo::art
