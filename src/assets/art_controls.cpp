// Looks of the on-screen touch buttons and of the hint overlays of the first stages. All are
// centred on their origin; the hints show the key to press, the touch button that does the
// same, and the robot doing it.

#include "assets/art_kit.h"

namespace halvo::art {

namespace {

void touchButton(Parts& out, std::string_view icon, bool mirror) {
    add(out, "touch_button");
    add(out, icon, 0, 0, mirror ? -1 : 1, 1);
}

// A key cap with an arrow on it, the arrow turned to point `rotation` degrees from right.
void keycap(Parts& out, double x, double y, double rotation, double scale = 1) {
    add(out, "icon_keycap", x, y, scale, scale);
    add(out, "icon_arrow", x, y - 1.5 * scale, 0.42 * scale, 0.42 * scale, rotation);
}

void miniButton(Parts& out, double x, double y, std::string_view icon, bool mirror) {
    Parts b;
    touchButton(b, icon, mirror);
    place(out, b, x, y, 0.32);
}

// The robot seen small, its feet at (x, y), facing left when `mirror` is set.
void robot(Parts& out, double x, double y, bool mirror) {
    add(out, "icon_robot", x, y, mirror ? -1 : 1, 1);
}

void walkTip(Parts& out, bool left) {
    double s = left ? -1 : 1;  // everything is laid out for the right and mirrored for the left
    add(out, "tip_card");
    keycap(out, s * -70, 0, left ? 180 : 0);
    miniButton(out, s * -32, 0, "icon_arrow", left);
    robot(out, s * 48, 22, left);
    add(out, "icon_streaks", s * 22, 6, s, 1);
}

void jumpTip(Parts& out, bool left) {
    double s = left ? -1 : 1;
    add(out, "tip_card");
    keycap(out, s * -80, 0, -90, 0.85);
    keycap(out, s * -52, 0, left ? 180 : 0, 0.85);
    miniButton(out, s * -14, 0, "icon_jump", left);
    robot(out, s * 22, 24, left);
    add(out, "icon_arc", s * 56, 12, s * 0.95, 0.95);
}

void pickupTip(Parts& out) {
    add(out, "tip_card");
    keycap(out, -70, 0, 90);
    miniButton(out, -32, 0, "icon_carry", false);
    robot(out, 46, 26, false);
    add(out, "icon_box", 46, -26);
    add(out, "icon_arrow", 70, -20, 0.3, 0.3, -90);
}

}  // namespace

void controlLooks(LookTable& t) {
    struct Button {
        const char* name;
        const char* icon;
        bool mirror;
    };
    constexpr Button buttons[] = {{"btn_moveLeft", "icon_arrow", true},
                                  {"btn_moveRight", "icon_arrow", false},
                                  {"btn_jumpLeft", "icon_jump", true},
                                  {"btn_jumpRight", "icon_jump", false},
                                  {"btn_carry", "icon_carry", false}};
    for (const Button& b : buttons) {
        std::string_view icon = b.icon;
        bool mirror = b.mirror;
        t.add(b.name, [icon, mirror](int, Parts& out) { touchButton(out, icon, mirror); });
    }
    t.add("tipLeft", [](int, Parts& out) { walkTip(out, true); });
    t.add("tipRight", [](int, Parts& out) { walkTip(out, false); });
    t.add("tipJumpLeft", [](int, Parts& out) { jumpTip(out, true); });
    t.add("tipJumpRight", [](int, Parts& out) { jumpTip(out, false); });
    t.add("tipPickup", [](int, Parts& out) { pickupTip(out); });
}

}  // namespace halvo::art
