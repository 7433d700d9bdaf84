#pragma once
// The robot. It lives in the engine's unmoving player layer, in engine coordinates; its
// origin rests on the floor line when it stands. Its six collision points are marker
// children found by name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clip.h"

namespace halvo {

class HalvosEngine;
class PlayerControl;
class Carriable;
class BuildingBlock;

// Something that can carry a piece: the robot or a monster.
struct Carrier {
    Carriable* carrying = nullptr;
};

class Player : public Clip, public Carrier {
public:
    Player();
    HalvosEngine* engine = nullptr;
    PlayerControl* control = nullptr;
    Point v, oldv;
    bool grounded = false, newGrounded = false;
    bool walled = false;
    BuildingBlock* inMoveTube = nullptr;
    BuildingBlock* inTube = nullptr;
    std::string anim;
    std::unique_ptr<Clip> head;
    // The collision points, children named col_bottom, col_top, col_left1, ...
    std::vector<std::unique_ptr<Node>> markers;
    Node* col_bottom = nullptr;
    Node* col_top = nullptr;
    Node* col_left2 = nullptr;
    Node* col_right2 = nullptr;
    // The points of each side, in the order the wall test takes them.
    std::vector<const Node*> leftPoints, rightPoints;

    void init();
    void playAnim(const std::string& label);
    // An action of the body's timeline at one of its frames ("pickupEnd", "spark", "smoke").
    void frameAction(std::string_view action);
    // The height the robot is drawn at in its layer, body and head at their current frames.
    double drawnHeight() const;

protected:
    void advanceFrame() override;

private:
    // The head rides on the body: its place follows the body's frame.
    void poseHead();
    // A burst of sparks or a puff of smoke at a random height on the robot.
    void throwEffect(bool spark);
};

}  // namespace halvo
