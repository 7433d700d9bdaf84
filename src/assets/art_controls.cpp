// Looks of the on-screen touch buttons and of the hint overlays of the first stages. All are
// centred on their origin. A hint shows the keys to press and a word for what they do; each
// is one sprite (see the bake tool's painters), so the word stays crisp.

#include "assets/art_kit.h"

namespace halvo::art {

namespace {

void touchButton(Parts& out, std::string_view icon, bool mirror) {
    add(out, "touch_button");
    add(out, icon, 0, 0, mirror ? -1 : 1, 1);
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
    constexpr std::pair<const char*, const char*> tips[] = {{"tipLeft", "tip_walk_left"},
                                                            {"tipRight", "tip_walk_right"},
                                                            {"tipJumpLeft", "tip_jump_left"},
                                                            {"tipJumpRight", "tip_jump_right"},
                                                            {"tipPickup", "tip_carry"}};
    for (auto [name, sprite] : tips) {
        std::string_view art = sprite;
        t.add(name, [art](int, Parts& out) { add(out, art); });
    }
}

}  // namespace halvo::art
