/*
 * Collects key states and fingers as events arrive, then turns them into one set of inputs on each
 * call of loop_main. The constructor creates the buttons and hints as children, and init connects
 * the signals and picks the stage's hints. The touch handlers keep a node per finger in the same
 * coordinates as the buttons, so the two compare directly. loop_main leaves walk and jump for the
 * engine to read, but calls the engine itself for a carry press. destroy cuts the signals and
 * drops any fingers left.
 */
#include "sim/player_control.h"

#include <algorithm>

#include "assets/asset_library.h"
#include "assets/authored_layout.h"
#include "platform/display_root.h"
#include "world/leading_integer.h"
#include "sim/engine.h"

namespace halvo {

namespace {

// The controller's buttons (placed by their centres) and hints, as the artwork lays them out.
std::unique_ptr<Clip> placed(std::string_view name, PlayerControl& parent) {
    for (const AuthoredChild& c : authoredChildren("PlayerControl")) {
        if (name != c.name) continue;
        auto clip = std::make_unique<Clip>(AssetLibrary::timeline(c.className));
        clip->name = c.name;
        clip->x = c.x;
        clip->y = c.y;
        clip->scaleX = c.scaleX;
        clip->scaleY = c.scaleY;
        parent.addChild(clip.get());
        return clip;
    }
    // A name the layout lacks still gets a clip, built from the timeline of that name and left at
    // its default place. The caller holds the ownership; the parent is handed a plain pointer.
    auto clip = std::make_unique<Clip>(AssetLibrary::timeline(name));
    clip->name = std::string(name);
    parent.addChild(clip.get());
    return clip;
}

}  // namespace

PlayerControl::PlayerControl(DisplayRoot& root, HalvosEngine& e, Player&)
    : stageRef(root), engine(e) {
    btn_moveLeft = placed("btn_moveLeft", *this);
    btn_moveRight = placed("btn_moveRight", *this);
    btn_jumpLeft = placed("btn_jumpLeft", *this);
    btn_jumpRight = placed("btn_jumpRight", *this);
    btn_carry = placed("btn_carry", *this);
    tipLeft = placed("tipLeft", *this);
    tipRight = placed("tipRight", *this);
    tipJumpLeft = placed("tipJumpLeft", *this);
    tipJumpRight = placed("tipJumpRight", *this);
    tipPickup = placed("tipPickup", *this);
}

// The signal handlers capture this object, so they are disconnected before it goes away.
PlayerControl::~PlayerControl() { destroy(); }

void PlayerControl::init(const std::string& stageKey) {
    keysDown.assign(256, 0);
    keyDownConnection_ = stageRef.keyDown.connect([this](KeyEvent& e) { keyDown(e); });
    keyUpConnection_ = stageRef.keyUp.connect([this](KeyEvent& e) { keyUp(e); });

    if (stageRef.windowWidth != 1024 || stageRef.windowHeight != 912) {
        // Hints move up along with the buttons, as both are children by now. The shift is
        // relative, so each call of init applies it again.
        for (Node* c : children()) c->y -= TOUCHSHIFT;
    }

    showButtons(stageRef.touchInUse);

    tips = {tipPickup.get(), tipLeft.get(), tipRight.get(), tipJumpLeft.get(), tipJumpRight.get()};
    for (Clip* t : tips) {
        t->mouseEnabled = t->mouseChildren = false;
        t->visible = false;
        t->alpha = 0;
    }
    std::vector<Clip*> shown;
    // The whole key must be a number: "3" shows the walk and jump hints, while "3b" shows none,
    // although leadingInteger alone would read it as 3. An empty optional equals none of the three
    // numbers.
    auto n = spellsInteger(stageKey) ? leadingInteger(stageKey) : std::nullopt;
    if (n == 1) shown = {tipLeft.get(), tipRight.get()};
    else if (n == 3) shown = {tipLeft.get(), tipRight.get(), tipJumpLeft.get(), tipJumpRight.get()};
    else if (n == 6) shown = tips;
    for (Clip* t : shown) t->visible = true;

    touchPoints.clear();
    touchBeginConnection_ = stageRef.touchBegin.connect([this](const TouchEvent& t) { touchBegin(t); });
    touchMoveConnection_ = stageRef.touchMove.connect([this](const TouchEvent& t) { touchMove(t); });
    touchEndConnection_ = stageRef.touchEnd.connect([this](const TouchEvent& t) { touchEnd(t); });
}

bool PlayerControl::held(int code) const {
    // The range test also covers the time before init, when keysDown is empty.
    return code >= 0 && code < static_cast<int>(keysDown.size()) && keysDown[code] == 1;
}

void PlayerControl::keyDown(const KeyEvent& e) {
    if (e.keyCode >= 0 && e.keyCode < static_cast<int>(keysDown.size())) keysDown[e.keyCode] = 1;
}

void PlayerControl::keyUp(const KeyEvent& e) {
    if (e.keyCode >= 0 && e.keyCode < static_cast<int>(keysDown.size())) keysDown[e.keyCode] = 0;
}

Point PlayerControl::toCanvas(const TouchEvent& t) const {
    // The canvas's placement is the one transform from window pixels to canvas units.
    const Node* shell = engine.touchSpace;
    double sx = shell ? shell->scaleX : 1, sy = shell ? shell->scaleY : 1;
    double ox = shell ? shell->x : 0, oy = shell ? shell->y : 0;
    // With the canvas at x 100 and scale 0.5, a touch at window x 300 lands at (300 - 100) / 0.5 =
    // 400. Without a canvas node the pixels pass unchanged, and a zero scale counts as 1 to avoid
    // dividing by it.
    return {(t.x - ox) / (sx != 0 ? sx : 1), (t.y - oy) / (sy != 0 ? sy : 1)};
}

void PlayerControl::showButtons(bool shown) {
    for (Clip* b : {btn_moveLeft.get(), btn_moveRight.get(), btn_jumpLeft.get(), btn_jumpRight.get(), btn_carry.get()}) {
        b->visible = shown;
    }
}

void PlayerControl::touchBegin(const TouchEvent& t) {
    // The first finger of the run brings the buttons up, and they stay for the run.
    if (!stageRef.touchInUse || !btn_carry->visible) {
        // The flag lives on the display root, where init reads it to decide whether the buttons
        // show from the start.
        stageRef.touchInUse = true;
        showButtons(true);
    }
    auto touch = std::make_unique<TrackedTouch>();
    Point p = toCanvas(t);
    touch->x = p.x;
    touch->y = p.y;
    touch->id = t.id;
    touch->visible = false;
    addChild(touch.get());
    touchPoints.push_back(std::move(touch));
}

void PlayerControl::touchMove(const TouchEvent& t) {
    for (auto& tp : touchPoints) {
        if (tp->id != t.id) continue;
        Point p = toCanvas(t);
        tp->x = p.x;
        tp->y = p.y;
    }
}

void PlayerControl::touchEnd(const TouchEvent& t) {
    auto it = std::find_if(touchPoints.begin(), touchPoints.end(), [&](auto& tp) { return tp->id == t.id; });
    if (it == touchPoints.end()) return;
    // The node leaves the child list first, because erasing its entry destroys it.
    removeChild(it->get());
    touchPoints.erase(it);
}

bool PlayerControl::onButton(const Node& touch, const Clip& b) const {
    // The button's displayed size, around its centre; its edges do not count.
    Rect r = b.timeline().bounds;
    // Scales count by magnitude, so a mirrored button keeps a positive size. A button 100 wide at
    // x 200 takes touches between 150 and 250, both excluded.
    double w = r.width * std::abs(b.scaleX), h = r.height * std::abs(b.scaleY);
    return touch.x > b.x - w / 2 && touch.x < b.x + w / 2 && touch.y > b.y - h / 2 &&
           touch.y < b.y + h / 2;
}

void PlayerControl::loop_main() {
    for (Clip* t : tips) {
        // At 0.01 a call, a hint takes about 100 calls to fade in fully.
        if (t->visible && t->alpha < 1) t->alpha += TIPFADE;
    }
    bool left = false, right = false, jumpIn = false, jumpLeft = false, jumpRight = false,
         carry = false;
    for (const auto& tp : touchPoints) {
        if (onButton(*tp, *btn_moveLeft)) left = true;
        if (onButton(*tp, *btn_moveRight)) right = true;
        if (onButton(*tp, *btn_jumpLeft)) jumpIn = jumpLeft = true;
        if (onButton(*tp, *btn_jumpRight)) jumpIn = jumpRight = true;
        if (onButton(*tp, *btn_carry)) carry = true;
    }
    if (held(keycode::LEFT)) left = true;
    if (held(keycode::RIGHT)) right = true;
    if (held(keycode::LEFT) && held(keycode::UP)) jumpIn = jumpLeft = true;
    if (held(keycode::RIGHT) && held(keycode::UP)) jumpIn = jumpRight = true;
    if (held(keycode::UP)) jumpIn = true;
    if (held(keycode::DOWN)) carry = true;

    // The previous walk decides when both directions are held: the one already under way goes on,
    // and from rest right wins. Switching straight from right to left gives 0 for one call and -1
    // on the next.
    if (right && walk != -1) walk = 1;
    else if (left && walk != 1) walk = -1;
    else walk = 0;
    // A directed jump overrides that choice, so it needs no call at 0 to turn round.
    if (jumpRight) walk = 1;
    else if (jumpLeft) walk = -1;

    // Holding the input gives a single jump; it must be released for at least one call before the
    // next. The carry press works the same way.
    jump = jumpIn && !oldJump;
    if (carry && !oldCarry) engine.carryBtnPressed();
    oldCarry = carry;
    oldJump = jumpIn;
}

void PlayerControl::destroy() {
    keysDown.assign(256, 0);
    walk = 0;
    jump = false;
    keyDownConnection_.disconnect();
    keyUpConnection_.disconnect();
    touchBeginConnection_.disconnect();
    touchMoveConnection_.disconnect();
    touchEndConnection_.disconnect();
    // Detached before the clear below frees them, so the child list holds no dangling pointers.
    for (auto& tp : touchPoints) removeChild(tp.get());
    touchPoints.clear();
}

}  // namespace halvo
