#pragma once
// A crawling monster. It lives in the player layer, in engine coordinates, wakes when the
// robot comes near, chases it, and ends the stage at a touch unless the robot has a tazer.

#include <memory>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "sim/player.h"

namespace halvo {

class HalvosEngine;

class Enemy : public Clip, public Carrier {
public:
    Enemy();
    // The collision points, marker children of the art named col_top, col_right, ...
    std::vector<std::unique_ptr<Node>> markers;
    Node* col_top = nullptr;
    Node* col_right = nullptr;
    Node* col_bottom = nullptr;
    Node* col_left = nullptr;
    Point v;
    // Whether it stood on something in its last collision pass.
    bool grounded = false;
    // Whether the last floor it found was a switch: it holds the switch down and never
    // hops at walls from there.
    bool onSwitch = false;
    bool dead = false;
    HalvosEngine* engine = nullptr;
    double startx = 0, starty = 0;  // where it was placed, in units; x relative to its half
    // A wall hop asked for by the collision pass, taken in the next monster step.
    bool jump = false;
    std::string anim;  // the label last requested

    void init();
    // Plays from `label`, unless it is the label last requested; a monster already idling
    // does not restart its idle through "startIdle".
    void playAnim(const std::string& label);
};

}  // namespace halvo
