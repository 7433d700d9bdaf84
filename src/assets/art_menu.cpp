// Looks of the stage select screen: the stage boxes, the round and pill buttons with their
// icons, the check box and the three panels. Everything is centred on its origin; numbers
// and texts are drawn over these at run time.

#include "assets/art_kit.h"

namespace halvo::art {

namespace {

constexpr uint32_t LOCKEDTINT = 0xA9B2C4FF;
constexpr uint32_t GOLDTINT = 0xFFE39AFF;

void stageBox(int f, Parts& out) {
    if (f == 3) add(out, "sel_box_glow");  // "current"
    add(out, "sel_box", 0, 0, 1, 1, 0, 1, f == 2 ? LOCKEDTINT : WHITE);
    if (f == 2) add(out, "icon_lock", 20, -15);  // "locked"
}

void roundButton(Parts& out, std::string_view icon, uint32_t tint = WHITE) {
    add(out, "round_button", 0, 0, 1, 1, 0, 1, tint);
    add(out, icon);
}

void pillButton(Parts& out, std::string_view icon, uint32_t tint = WHITE) {
    add(out, "pill_button", 0, 0, 1, 1, 0, 1, tint);
    add(out, icon, 0, 0, 1.15, 1.15);
}

// Frame 1 on, frame 2 off: the icon dimmed and struck through.
void toggle(int f, Parts& out, std::string_view icon) {
    add(out, "round_button");
    add(out, icon, 0, 0, 1, 1, 0, f == 2 ? 0.45 : 1);
    if (f == 2) add(out, "icon_off_slash");
}

void panel(Parts& out, double w, double h, std::string_view icon) {
    ninePatch(out, -w / 2, -h / 2, w, h);
    add(out, icon, 0, -h / 2 + 30, 1.2, 1.2, 0, 0.9);
}

// The game's name above the select screen, centred on its origin, with the robot beside it.
void titleLogo(int, Parts& out) {
    constexpr double SCALE = 2;  // the word is drawn at half its size
    add(out, "title_logo", 0, 0, SCALE, SCALE);
    // At rest, facing the word, its wheels on the letters' baseline.
    constexpr double ROBOTX = 246, ROBOTY = 58, ROBOTSCALE = 1.7;
    place(out, lookOf("Player", 1), ROBOTX, ROBOTY, ROBOTSCALE, 0, true);
    HeadPose head = playerHeadPose(1);
    place(out, lookOf("PlayerHead", 1), ROBOTX - head.x * ROBOTSCALE, ROBOTY + head.y * ROBOTSCALE, ROBOTSCALE,
          -head.rotation, true);
}

}  // namespace

void menuLooks(LookTable& t) {
    t.add("StageSelectBox", stageBox);
    t.add("CreditsBtn", [](int, Parts& out) {
        add(out, "sel_box_gold");
        add(out, "icon_star", 20, -15, 0.6, 0.6);
    });
    t.add("btn_music", [](int f, Parts& out) { toggle(f, out, "icon_music"); });
    t.add("btn_sound", [](int f, Parts& out) { toggle(f, out, "icon_sound"); });
    t.add("ResetBtn", [](int, Parts& out) { roundButton(out, "icon_reset"); });
    t.add("ConfirmBtn", [](int, Parts& out) { roundButton(out, "icon_check"); });
    t.add("CancelBtn", [](int, Parts& out) { roundButton(out, "icon_cross"); });
    t.add("btn_back", [](int, Parts& out) { roundButton(out, "icon_back"); });
    t.add("EditorBtn", [](int, Parts& out) { pillButton(out, "icon_pencil"); });
    t.add("StagesButton", [](int, Parts& out) { pillButton(out, "icon_globe"); });
    t.add("SlotsBtn", [](int, Parts& out) { roundButton(out, "icon_slots"); });
    t.add("btnUpgrade", [](int, Parts& out) { pillButton(out, "icon_upgrade", GOLDTINT); });
    t.add("CheckBox", [](int f, Parts& out) {
        add(out, "check_box");
        if (f == 2) add(out, "icon_check", 0, 0, 0.72, 0.72);
    });
    t.add("FocusRing", [](int, Parts& out) { add(out, "sel_box_focus"); });
    t.add("TitleLogo", titleLogo);
    t.add("StageCard", [](int, Parts& out) { ninePatch(out, -180, -52, 360, 104); });
    t.add("PauseScreen", [](int, Parts& out) { panel(out, 460, 250, "icon_pause"); });
    t.add("btnResume", [](int, Parts& out) { pillButton(out, "icon_resume"); });
    t.add("btnRestartStage", [](int, Parts& out) { pillButton(out, "icon_reset"); });
    t.add("btnLeaveStage", [](int, Parts& out) { pillButton(out, "icon_back"); });
    t.add("ResetScreen", [](int, Parts& out) { panel(out, 520, 300, "icon_reset"); });
    t.add("EditorScreen", [](int, Parts& out) { panel(out, 520, 300, "icon_pencil"); });
    t.add("UserStagesScreen", [](int, Parts& out) { panel(out, 640, 540, "icon_globe"); });
    t.add("SlotsScreen", [](int, Parts& out) { panel(out, 880, 700, "icon_slots"); });
    t.add("PublishScreen", [](int, Parts& out) { panel(out, 560, 300, "icon_globe"); });
    // A row of the published-stage list, its play button and its take-down button.
    t.add("StageListItem", [](int, Parts& out) { add(out, "list_row"); });
    t.add("btnPlayStage", [](int, Parts& out) {
        add(out, "round_button", 0, 0, 0.66, 0.66);
        add(out, "icon_resume", 1, 0, 0.72, 0.72);
    });
    t.add("btnTakeDown", [](int, Parts& out) { add(out, "pill_button", 0, 0, 0.72, 0.62); });
}

}  // namespace halvo::art
