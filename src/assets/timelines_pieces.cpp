// Timelines of the stage pieces: their labels, their stops and their sounds.

#include "assets/clip_frames.h"
#include "assets/frame_events.h"
#include "assets/timelines.h"

namespace halvo::timelines {

namespace {

constexpr double CELL = 40;

void buildingBlock(Timeline& t) {
    using BF = BlockFrames;
    t.frameCount = BF::FRAMES;
    // Exactly one cell whatever a frame shows: the backdrop and the editor measure blocks
    // by these bounds.
    t.bounds = {0, 0, CELL, CELL};
    t.label("invis", BF::INVIS).label("lava", BF::LAVA).label("doorElec", BF::DOORELEC);
    t.label("doorKeyRed", BF::DOORKEYRED).label("doorKeyBlue", BF::DOORKEYBLUE);
    t.label("doorKeyGreen", BF::DOORKEYGREEN);
    t.label("tube", BF::TUBE).label("tubeOpen", BF::TUBEOPEN);
    t.stopAt(1).stopAt(BF::TUBEEND).stopAt(BF::TUBEOPENEND);
}

void switchClip(Timeline& t) {
    t.frameCount = 20;
    t.label("off", 1).label("on", 10);
    t.stopAt(1);
    t.script(10, [](Clip& c) { signal(c, FrameEvent::switchPress); });
}

void wire(Timeline& t) {
    // One look per combination of contact letters that the shape pass names; frame 1 is the
    // bare look before the first pass.
    t.frameCount = 17;
    static const char* shapes[] = {"NONE", "T",  "B",   "TB",  "L",   "R",   "LR",  "TL",
                                   "TR",   "TLR", "BL", "BR",  "BLR", "TBL", "TBR", "TBLR"};
    int f = 2;
    for (const char* s : shapes) t.label(s, f++);
    t.stopAt(1);
}

void key(Timeline& t) {
    t.frameCount = 4;
    t.label("keyRed", 2).label("keyBlue", 3).label("keyGreen", 4);
    t.stopAt(1);
}

void bouncy(Timeline& t) {
    // Rests on frame 1; played from frame 2 it bounces, runs on round to frame 1 and stops.
    t.frameCount = 12;
    t.label("bounce", 2);
    t.stopAt(1);
    t.script(2, [](Clip& c) { signal(c, FrameEvent::bounce); });
}

}  // namespace

void pieces(const Add& add) {
    buildingBlock(add("BuildingBlock"));
    still(add("Gate"));
    switchClip(add("Switch"));
    wire(add("Wire"));
    still(add("Battery"));
    still(add("Tazer"));
    bouncy(add("BouncyBlock"));
    key(add("Key"));
}

}  // namespace halvo::timelines
