// Timelines of the robot (body and head) and of the monster: where their labels stand, how
// their cycles loop, and the actions and sounds at their frames.

#include "assets/clip_frames.h"
#include "assets/frame_events.h"
#include "assets/timelines.h"

namespace halvo::timelines {

namespace {

// A frame action that sends the clip back to the start of its cycle.
std::function<void(Clip&)> loopTo(std::string label) {
    // The label is moved into the action, which owns it and can run long after this function has
    // returned.
    return [label = std::move(label)](Clip& c) { c.gotoAndPlay(label); };
}

Clip* headOf(Clip& body) {
    for (Node* child : body.children()) {
        // The first child of that name ends the search; if it is not a clip, the cast gives null,
        // the same answer as no head at all.
        if (child->name == "head") return dynamic_cast<Clip*>(child);
    }
    return nullptr;
}

void player(Timeline& t) {
    using PF = PlayerFrames;
    t.frameCount = PF::FRAMES;
    t.label("idle", PF::IDLE).label("rollstart", PF::ROLLSTART).label("roll", PF::ROLL);
    t.label("jumpstart", PF::JUMPSTART).label("jump", PF::JUMP);
    t.label("win", PF::WIN).label("dead", PF::DEAD).label("pickup", PF::PICKUP);
    t.label("laying", PF::LAYING);
    // The start frames sit under their own labels, so a lead-in such as rollstart is not repeated
    // when the cycle goes back to roll.
    t.script(PF::IDLEEND, loopTo("idle"));
    t.script(PF::ROLLEND, loopTo("roll"));
    t.script(PF::JUMPEND, loopTo("jump"));
    t.script(PF::LAYINGEND, loopTo("laying"));
    t.stopAt(PF::WINEND).stopAt(PF::DEADEND).stopAt(PF::PICKUPEND);
    for (int f : PF::SPARKS) t.script(f, [](Clip& c) { signal(c, FrameEvent::spark); });
    for (int f : PF::SMOKES) t.script(f, [](Clip& c) { signal(c, FrameEvent::smoke); });
    t.script(PF::HEADSQUINT, [](Clip& c) {
        // The head is looked up each time the frame is reached, and a body without one simply
        // skips the squint.
        if (Clip* head = headOf(c)) head->gotoAndPlay("squint");
    });
    t.script(PF::PICKUPEND, [](Clip& c) { signal(c, FrameEvent::pickupEnd); });
}

void playerHead(Timeline& t) {
    using HF = PlayerHeadFrames;
    t.frameCount = HF::FRAMES;
    t.label("idle", HF::IDLE).label("blink", HF::BLINK).label("squint", HF::SQUINT);
    // A draw above 0.7 blinks, anything else idles. Both the idle and the blink end in this
    // choice, so blinks may follow one another.
    auto chooseFace = [](Clip& c) { c.gotoAndPlay(c.chance() > 0.7 ? "blink" : "idle"); };
    t.script(HF::IDLECHOICE, chooseFace);
    t.script(HF::BLINKCHOICE, chooseFace);
    // There is no choice on this frame: a head that stops here stays until it is sent to another
    // label.
    t.stopAt(HF::HOLD);
}

void enemy(Timeline& t) {
    using EF = EnemyFrames;
    t.frameCount = EF::FRAMES;
    t.label("idle", EF::IDLE).label("startCrawl", EF::STARTCRAWL).label("crawl", EF::CRAWL);
    t.label("dead", EF::DEAD).label("startIdle", EF::STARTIDLE);
    t.script(EF::IDLESOUND, [](Clip& c) {
        // The draw is made anew on each pass, so the idle sound is heard on some cycles and not on
        // others.
        if (c.chance() > 0.7) signal(c, FrameEvent::monsterIdle);
    });
    t.script(EF::IDLEEND, loopTo("idle"));
    t.script(EF::ATTACKSOUND, [](Clip& c) { signal(c, FrameEvent::monsterAttack); });
    for (int f : EF::STEPS) t.script(f, [](Clip& c) { signal(c, FrameEvent::step); });
    t.script(EF::CRAWLEND, loopTo("crawl"));
    t.script(EF::DIESOUND, [](Clip& c) { signal(c, FrameEvent::monsterDie); });
    t.stopAt(EF::DEADEND);
    // The way back to rest plays through once and then joins the ordinary idle cycle.
    t.script(EF::STARTIDLEEND, loopTo("idle"));
}

}  // namespace

void actors(const Add& add) {
    player(add("Player"));
    playerHead(add("PlayerHead"));
    enemy(add("Enemy"));
}

}  // namespace halvo::timelines
