// Timelines of everything that is not a piece or a creature: effects, the touch controls
// and hints, the editor's palette and handles, the select screen, and the canvas's
// background and cover. Most are one still frame.

#include "assets/timelines.h"

namespace halvo::timelines {

namespace {

// A switch of `labels.size()` looks, one a frame, resting on whichever it is sent to.
void looks(Timeline& t, std::initializer_list<const char*> labels) {
    t.frameCount = static_cast<int>(labels.size());
    int f = 1;
    for (const char* l : labels) {
        t.label(l, f);
        t.stopAt(f++);
    }
}

}  // namespace

void interfaceAndEffects(const Add& add) {
    for (const char* name : {"Spark", "Smoke", "lavaDrop", "particle", "gateParticle"})
        still(add(name));

    for (const char* name : {"btn_moveLeft", "btn_moveRight", "btn_jumpLeft", "btn_jumpRight", "btn_carry", "tipLeft", "tipRight",
                             "tipJumpLeft", "tipJumpRight", "tipPickup"})
        still(add(name));

    for (const char* name :
         {"EditorWindow", "addBlock", "addTube", "addElecDoor", "addRedDoor", "addBlueDoor",
          "addGreenDoor", "addLava", "addWire", "addBattery", "addSwitch", "addBouncyBlock",
          "addTazer", "addRedKey", "addBlueKey", "addGreenKey", "addMonster", "selector",
          "topBar", "btnRestart", "btnPlay", "btnTrace", "btnTest", "btnPublish", "btnUndo", "btnRedo", "modMove", "modScale", "modRemove",
          "xMark"})
        still(add(name));

    looks(add("StageSelectBox"), {"unlocked", "locked", "current"});
    looks(add("btn_music"), {"on", "off"});
    looks(add("btn_sound"), {"on", "off"});
    looks(add("CheckBox"), {"unchecked", "checked"});
    // The canvas's background, one look a stage setting; the select screen shows the first.
    looks(add("BgBox"), {"meadow", "caves", "factory", "volcano"});
    for (const char* name : {"ResetBtn", "CreditsBtn", "EditorBtn", "StagesButton", "btnUpgrade",
                             "ConfirmBtn", "CancelBtn", "btn_back", "ResetScreen", "EditorScreen",
                             "UserStagesScreen", "SlotsBtn", "SlotsScreen", "StageListItem", "btnPlayStage", "PublishScreen",
                             "btnTakeDown", "Cover", "FocusRing", "TitleLogo", "StageCard", "PauseScreen", "btnResume",
                             "btnRestartStage", "btnLeaveStage"})
        still(add(name));
}

}  // namespace halvo::timelines
