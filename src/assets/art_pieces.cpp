// Looks of the stage pieces: blocks, doors, lava, tubes, wires, the switch, the carriable
// pieces and the gate. Pieces are one cell (40 x 40) from a top-left origin; blocks are
// stretched by their size in cells, so their art is kept plain enough to survive that.

#include "assets/art_kit.h"
#include "assets/clip_frames.h"

namespace halvo::art {

namespace {

using BF = BlockFrames;

// A tube segment, `open` from 0 (dark, shuttered) to 1 (glowing, clear).
void tubeLook(double open, Parts& out) {
    add(out, "tube_back", 0, 0, 1, 1, 0, 1 - 0.75 * open);
    if (open > 0) add(out, "tube_glow", 0, 0, 1, 1, 0, open);
    add(out, "tube_glass");
    double shut = 1 - open;
    if (shut > 0.01) {
        // Two shutters at each end, drawn back into the tube's walls as it opens.
        for (double y : {4.0, 36.0}) {
            add(out, "tube_shutter", 0, y, shut, 1);
            add(out, "tube_shutter", 40, y, -shut, 1);
        }
    }
}

void buildingBlock(int f, Parts& out) {
    static const char* doors[] = {"door_elec", "door_red", "door_blue", "door_green"};
    if (f == BF::INVIS) return;  // the backdrop shows this block
    if (f == BF::LAVA) {
        add(out, "lava_body");
    } else if (f >= BF::DOORELEC && f <= BF::DOORKEYGREEN) {
        add(out, doors[f - BF::DOORELEC]);
    } else if (f >= BF::TUBE && f < BF::TUBEOPEN) {
        // A closing tube starts a little short of fully lit: at a stage's start every closed
        // tube plays this once, and should not seem to flash open first.
        tubeLook(0.7 * (1 - smooth(span(f, BF::TUBE, BF::TUBECLOSED))), out);
    } else if (f >= BF::TUBEOPEN) {
        // Shutters slide away and the glow rises, then the open look holds.
        tubeLook(smooth(span(f, BF::TUBEOPEN, BF::TUBEOPENED)), out);
    } else {
        add(out, "block_earth");
    }
}

void gate(int, Parts& out) {
    // Drawn at twice the detail, since the engine shows the gate at twice a cell's size.
    add(out, "gate_glow", 0, 0, 0.5, 0.5);
    add(out, "gate_frame", 0, 0, 0.5, 0.5);
}

constexpr int SWITCHON = 10;

void switchLook(int f, Parts& out) {
    bool on = f >= SWITCHON;
    add(out, "switch_base");
    add(out, "switch_plate", 20, on ? 4 : 0);
    add(out, on ? "switch_lamp_on" : "switch_lamp_off", 20, 25);
}

// The wire's labels from frame 2 on, each naming the sides its arms reach.
constexpr const char* WIRESHAPES[] = {"NONE", "T",  "B",   "TB",  "L",   "R",   "LR",  "TL",
                                      "TR",   "TLR", "BL", "BR",  "BLR", "TBL", "TBR", "TBLR"};

void wire(int f, Parts& out) {
    std::string_view shape = f >= 2 && f <= 17 ? WIRESHAPES[f - 2] : "NONE";
    struct Side {
        char letter;
        double rotation;
    };
    constexpr Side sides[] = {{'T', -90}, {'B', 90}, {'L', 180}, {'R', 0}};
    for (const Side& s : sides) {
        if (shape != "NONE" && shape.find(s.letter) != std::string_view::npos)
            add(out, "wire_arm", 20, 20, 1, 1, s.rotation);
    }
    add(out, "wire_node", 20, 20);
}

void key(int f, Parts& out) {
    static const char* keys[] = {"key_plain", "key_red", "key_blue", "key_green"};
    add(out, keys[std::clamp(f, 1, 4) - 1]);
}

// How far the pad sits below its rest, frame by frame through a bounce: a quick squash as
// the body lands, a stretch as it throws it up, then a few dying wobbles.
constexpr double BOUNCEDROP[] = {0, 0, 5, 7, -6, -10, -6, 1, 3, 0, -1.5, 0.5, 0};

void bouncy(int f, Parts& out) {
    double d = BOUNCEDROP[std::clamp(f, 1, 12)];
    add(out, "bouncy_base", 20, 40);
    add(out, "bouncy_spring", 20, 28, 1, (20 - d) / 20);
    add(out, "bouncy_pad", 20, d, 1 + 0.02 * d, 1 - 0.02 * d);
}

}  // namespace

void pieceLooks(LookTable& t) {
    t.add("BuildingBlock", buildingBlock);
    t.add("Gate", gate);
    t.add("Switch", switchLook);
    t.add("Wire", wire);
    t.add("Battery", [](int, Parts& out) { add(out, "battery"); });
    t.add("Tazer", [](int, Parts& out) { add(out, "tazer"); });
    t.add("Key", key);
    t.add("BouncyBlock", bouncy);
}

}  // namespace halvo::art
