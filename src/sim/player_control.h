#pragma once
// The input controller: turns the arrow keys and the five on-screen touch buttons into a walk
// direction, a one-frame jump request and a carry press, and shows the hint overlays of the
// first stages. Its origin is the canvas's top-left corner, so it works in canvas units.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/events.h"
#include "platform/signal.h"

namespace halvo {

class DisplayRoot;
class HalvosEngine;
class Player;

class PlayerControl : public Node {
public:
    // Buttons sit below the canvas in a window of exactly 1024 x 912, where a keyboard is at
    // hand; in any other window they move up into view by this much.
    static constexpr double TOUCHSHIFT = 200;
    static constexpr double TIPFADE = 0.01;

    PlayerControl(DisplayRoot& root, HalvosEngine& engine, Player& player);
    ~PlayerControl() override;

    DisplayRoot& stageRef;
    HalvosEngine& engine;

    std::unique_ptr<Clip> btn_moveLeft, btn_moveRight, btn_jumpLeft, btn_jumpRight, btn_carry;
    // Shows or hides the five buttons: they show only while touch is in use.
    void showButtons(bool shown);
    std::unique_ptr<Clip> tipLeft, tipRight, tipJumpLeft, tipJumpRight, tipPickup;

    std::vector<int> keysDown;  // by key code for the play keys; 1 while held
    int walk = 0;
    bool jump = false;
    bool oldJump = false, oldCarry = false;
    std::vector<Clip*> tips;

    // A finger on the screen, followed in canvas units.
    struct TrackedTouch : Node {
        int64_t id = 0;
    };
    std::vector<std::unique_ptr<TrackedTouch>> touchPoints;

    void init(const std::string& stageKey);
    void loop_main();
    void destroy();

    void keyDown(const KeyEvent& e);
    void keyUp(const KeyEvent& e);
    void touchBegin(const TouchEvent& t);
    void touchMove(const TouchEvent& t);
    void touchEnd(const TouchEvent& t);

private:
    bool held(int code) const;
    bool onButton(const Node& touch, const Clip& button) const;
    Point toCanvas(const TouchEvent& t) const;
    Connection keyDownConnection_, keyUpConnection_, touchBeginConnection_, touchMoveConnection_,
        touchEndConnection_;
};

}  // namespace halvo
