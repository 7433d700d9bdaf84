#include "assets/sprites.h"

#include <algorithm>
#include <map>
#include <string>

namespace halvo {

namespace {

// Sizes are whole units so that every sprite is a whole number of atlas pixels. Art that the
// game shows magnified (the gate at twice its size, sparks up to four times) is drawn at a
// larger size here and scaled down by its look, so that it stays sharp on screen.
const std::vector<SpriteDef> SPRITES = {
    // Blocks, doors, lava and tubes: one cell each, origin top-left, stretched by the block.
    {"block_earth", 40, 40, 0, 0},
    {"lava_body", 40, 40, 0, 0},
    {"door_elec", 40, 40, 0, 0},
    {"door_red", 40, 40, 0, 0},
    {"door_blue", 40, 40, 0, 0},
    {"door_green", 40, 40, 0, 0},
    {"tube_back", 40, 40, 0, 0},
    {"tube_glow", 40, 40, 0, 0},
    {"tube_glass", 40, 40, 0, 0},
    {"tube_shutter", 20, 8, 0, 4},

    // Wires: an arm from the cell's middle to one side, and the hub where arms meet.
    {"wire_arm", 20, 10, 0, 5},
    {"wire_node", 14, 14, 7, 7},

    // Switch, carriables and the gate.
    {"switch_base", 40, 40, 0, 0},
    {"switch_plate", 34, 8, 17, 0},
    {"switch_lamp_off", 8, 8, 4, 4},
    {"switch_lamp_on", 14, 14, 7, 7},
    {"battery", 40, 40, 0, 0},
    {"tazer", 40, 40, 0, 0},
    {"key_plain", 40, 40, 0, 0},
    {"key_red", 40, 40, 0, 0},
    {"key_blue", 40, 40, 0, 0},
    {"key_green", 40, 40, 0, 0},
    {"bouncy_base", 40, 12, 20, 12},
    {"bouncy_spring", 26, 20, 13, 20},
    {"bouncy_pad", 38, 9, 19, 0},
    {"gate_glow", 80, 80, 0, 0},
    {"gate_frame", 80, 80, 0, 0},

    // The robot: body parts from its feet up, and the head's parts from the neck up.
    {"robot_wheel", 14, 14, 7, 7},
    {"robot_chassis", 26, 6, 13, 3},
    {"robot_body", 30, 27, 15, 27},
    {"robot_arm", 6, 14, 3, 2},
    {"robot_head", 30, 22, 15, 22},
    {"robot_eye", 6, 10, 3, 5},
    {"robot_brow", 8, 2, 4, 1},
    {"robot_antenna", 8, 12, 4, 12},

    // The monster, seen from the front so it needs no facing.
    {"monster_body", 30, 24, 15, 24},
    {"monster_leg", 10, 10, 1, 1},
    {"monster_eye", 10, 10, 5, 5},
    {"monster_pupil", 4, 4, 2, 2},
    {"monster_lid", 12, 6, 6, 6},
    {"monster_xeye", 8, 8, 4, 4},
    {"monster_mouth", 12, 7, 6, 0},

    // Effects, centred.
    {"spark", 16, 16, 8, 8},
    {"smoke", 40, 40, 20, 20},
    {"lava_drop", 8, 10, 4, 5},
    {"particle", 8, 8, 4, 4},
    {"gate_particle", 8, 8, 4, 4},

    // Touch buttons and hints, centred.
    {"touch_button", 100, 100, 50, 50},
    {"icon_arrow", 40, 40, 20, 20},
    {"icon_jump", 40, 40, 20, 20},
    {"icon_carry", 40, 40, 20, 20},
    {"tip_walk_left", 124, 50, 62, 25},
    {"tip_walk_right", 124, 50, 62, 25},
    {"tip_jump_left", 180, 50, 90, 25},
    {"tip_jump_right", 180, 50, 90, 25},
    {"tip_carry", 132, 50, 66, 25},

    // Panels: a nine-slice, so one small set of sprites frames a panel of any size.
    {"panel_corner", 24, 24, 0, 0},
    {"panel_edge", 8, 24, 0, 0},
    {"panel_fill", 8, 8, 0, 0},

    // The editor's palette, handles and block marker.
    {"ed_topbar", 404, 22, 202, 0},
    {"ed_slot", 42, 42, 21, 21},
    {"ed_selector", 48, 48, 24, 24},
    {"ed_button", 80, 28, 40, 14},
    {"icon_restart", 18, 18, 9, 9},
    {"icon_play", 18, 18, 9, 9},
    {"icon_export", 18, 18, 9, 9},
    {"icon_undo", 18, 18, 9, 9},
    {"icon_redo", 18, 18, 9, 9},
    {"icon_test", 18, 18, 9, 9},
    {"handle_move", 16, 16, 0, 0},
    {"handle_scale", 16, 16, 16, 16},
    {"handle_remove", 16, 16, 0, 0},
    {"xmark", 40, 40, 0, 0},

    // The select screen.
    {"sel_box", 60, 54, 30, 27},
    {"sel_box_gold", 60, 54, 30, 27},
    {"sel_box_glow", 72, 66, 36, 33},
    {"sel_box_focus", 80, 74, 40, 37},
    {"icon_pause", 30, 30, 15, 15},
    {"icon_resume", 30, 30, 15, 15},
    {"icon_lock", 16, 18, 8, 9},
    {"round_button", 56, 56, 28, 28},
    {"pill_button", 124, 52, 62, 26},
    {"check_box", 26, 26, 13, 13},
    {"icon_music", 30, 30, 15, 15},
    {"icon_sound", 30, 30, 15, 15},
    {"icon_off_slash", 34, 34, 17, 17},
    {"icon_reset", 30, 30, 15, 15},
    {"icon_star", 30, 30, 15, 15},
    {"icon_pencil", 30, 30, 15, 15},
    {"icon_globe", 30, 30, 15, 15},
    {"icon_slots", 30, 30, 15, 15},
    {"list_row", 560, 40, 280, 20},
    {"icon_upgrade", 30, 30, 15, 15},
    {"icon_check", 30, 30, 15, 15},
    {"icon_cross", 30, 30, 15, 15},
    {"icon_back", 30, 30, 15, 15},
    {"title_logo", 216, 68, 108, 34},  // shown at twice this size

    // The canvas background and the cover over its edges: small strips and glows, stretched.
    {"bg_sky", 16, 228, 0, 0},
    {"bg_light", 128, 128, 64, 64},
    {"bg_cloud", 120, 48, 60, 24},
    {"bg_hill", 256, 64, 128, 64},
    {"bg_seam", 16, 24, 0, 12},
    // The other settings' backgrounds, shown at twice these sizes.
    {"bg_cave", 8, 114, 0, 0},
    {"bg_hall", 8, 114, 0, 0},
    {"bg_dusk", 8, 114, 0, 0},
    {"bg_shaft", 32, 114, 16, 0},
    {"bg_rocks", 96, 48, 48, 48},
    {"bg_pillar", 24, 228, 12, 0},
    {"bg_stalactites", 128, 40, 0, 0},
    {"bg_crystal", 24, 24, 12, 24},
    {"bg_window", 48, 64, 24, 0},
    {"bg_girder", 96, 12, 0, 0},
    {"bg_pipe", 8, 8, 0, 4},
    {"bg_flange", 4, 10, 2, 5},
    {"bg_gear", 48, 48, 24, 24},
    {"bg_cone", 128, 64, 64, 64},
    {"bg_ridge", 192, 32, 0, 32},
    {"bg_plume", 64, 40, 32, 20},
    {"cover_edge", 8, 40, 0, 0},
    {"cover_corner", 40, 40, 0, 0},
};

}  // namespace

const std::vector<SpriteDef>& spriteDefs() { return SPRITES; }

const SpriteDef* findSprite(std::string_view name) {
    static const std::map<std::string, const SpriteDef*, std::less<>> byName = [] {
        std::map<std::string, const SpriteDef*, std::less<>> m;
        for (const auto& s : SPRITES) m.emplace(s.name, &s);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

}  // namespace halvo
