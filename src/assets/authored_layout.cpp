#include "assets/authored_layout.h"

#include <map>
#include <string>

#include "assets/collision_points.h"
#include "assets/frame_art.h"

namespace halvo {

namespace {

using Children = std::vector<AuthoredChild>;

AuthoredChild marker(const char* name, Point p) { return {name, "", p.x, p.y}; }

// A remove handle sits in a piece's top-right corner, turned a quarter turn, so that the
// crossed sizing of remove handles keeps it square however the piece is stretched.
AuthoredChild removeHandle(double x, double scale) { return {"modRemove", "modRemove", x, 0, scale, scale, 90}; }

// Palette slots: two rows of eight under the top bar, the buttons below them.
constexpr double SLOTX0 = -161, SLOTSTEP = 46, SLOTROW1 = 50, SLOTROW2 = 96, BUTTONROW = 140;
constexpr double BUTTONX0 = -162, BUTTONSTEP = 54;

Children palette() {
    static const char* items[] = {"addBlock",    "addTube",      "addElecDoor",    "addRedDoor",
                                  "addBlueDoor", "addGreenDoor", "addLava",        "addWire",
                                  "addBattery",  "addSwitch",    "addBouncyBlock", "addTazer",
                                  "addRedKey",   "addBlueKey",   "addGreenKey",    "addMonster"};
    Children c{{"topBar", "topBar", 0, 0}};
    for (int i = 0; i < 16; ++i)
        c.push_back({items[i], items[i], SLOTX0 + SLOTSTEP * (i % 8), i < 8 ? SLOTROW1 : SLOTROW2});
    c.push_back({"selector", "selector", SLOTX0, SLOTROW1});
    // Undo and redo, then starting over from the original, playing, a test play, the export
    // and publishing.
    const char* buttons[] = {"btnUndo", "btnRedo", "btnRestart", "btnPlay", "btnTest", "btnTrace", "btnPublish"};
    for (int i = 0; i < 7; ++i) c.push_back({buttons[i], buttons[i], BUTTONX0 + BUTTONSTEP * i, BUTTONROW});
    return c;
}

const std::map<std::string, Children, std::less<>>& layouts() {
    static const std::map<std::string, Children, std::less<>> m = [] {
        std::map<std::string, Children, std::less<>> m;
        m["Player"] = {{"head", "PlayerHead", PLAYERHEADX, PLAYERHEADY},
                       marker("col_bottom", COL_BOTTOM),
                       marker("col_top", COL_TOP),
                       marker("col_left1", COL_LEFT1),
                       marker("col_left2", COL_LEFT2),
                       marker("col_right1", COL_RIGHT1),
                       marker("col_right2", COL_RIGHT2)};
        m["Enemy"] = {marker("col_top", ENEMY_COL_TOP), marker("col_right", ENEMY_COL_RIGHT),
                      marker("col_bottom", ENEMY_COL_BOTTOM), marker("col_left", ENEMY_COL_LEFT),
                      // Nothing resizes the monster's handle: it is drawn at twice its size here.
                      {"modRemove", "modRemove", 22, -34, 2, 2, 90}};
        // The move handle on the top-left corner, the scale handle on the bottom-right one:
        // the corners their drags act on. Their sizes are set every frame by the editor.
        m["BuildingBlock"] = {{"xMark", "xMark", 0, 0},
                              {"modMove", "modMove", 0, 0, 2, 2},
                              {"modScale", "modScale", 40, 40, 2, 2},
                              removeHandle(40, 2)};
        m["Gate"] = {{"modMove", "modMove", 0, 0}};
        for (const char* piece : {"Switch", "Wire", "Battery", "BouncyBlock", "Key", "Tazer"})
            m[piece] = {removeHandle(40, 2)};
        // Canvas units. The buttons sit below a canvas shown at exactly its size, where a
        // keyboard is at hand; the controller lifts them into view in any other window.
        m["PlayerControl"] = {{"btn_moveLeft", "btn_moveLeft", 90, 1000},
                              {"btn_moveRight", "btn_moveRight", 230, 1000},
                              {"btn_jumpLeft", "btn_jumpLeft", 794, 1000},
                              {"btn_jumpRight", "btn_jumpRight", 934, 1000},
                              {"btn_carry", "btn_carry", 512, 1000},
                              // The hints: one row in the sky, either side of where the
                              // robot drops in, high enough for the jumps to pass under
                              // it; lifted, it runs along the canvas's top edge.
                              {"tipLeft", "tipLeft", 386, 232},
                              {"tipRight", "tipRight", 666, 232},
                              {"tipJumpLeft", "tipJumpLeft", 170, 232},
                              {"tipJumpRight", "tipJumpRight", 830, 232},
                              {"tipPickup", "tipPickup", 526, 232}};
        m["EditorWindow"] = palette();
        // The select screen's own units: its origin is canvas point (512, 480).
        m["StageSelect"] = {{"upgradeLayer", "", 0, 0},
                            {"check_editor", "CheckBox", -105, -6},
                            {"resetScreen", "ResetScreen", 0, 60},
                            {"editorScreen", "EditorScreen", 0, 60},
                            {"userStagesScreen", "UserStagesScreen", 0, 40}};
        m["upgradeLayer"] = {{"btnUpgrade", "btnUpgrade", 0, 300}};
        m["ResetScreen"] = {{"enemy", "Enemy", 0, 40},
                            {"resetBtn", "ConfirmBtn", -70, 100},
                            {"cancelBtn", "CancelBtn", 70, 100}};
        m["EditorScreen"] = {{"bot", "Player", 0, 80}};
        m["UserStagesScreen"] = {{"btnBack", "btn_back", -280, -230}};
        return m;
    }();
    return m;
}

}  // namespace

const std::vector<AuthoredChild>& authoredChildren(std::string_view parent) {
    static const Children none;
    auto it = layouts().find(parent);
    return it == layouts().end() ? none : it->second;
}

}  // namespace halvo
