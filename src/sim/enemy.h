#pragma once
// A crawling monster. It lives in the player layer, in engine coordinates.

#include <string>

#include "platform/clip.h"
#include "sim/player.h"

namespace halvo {

class HalvosEngine;

class Enemy : public Clip, public Carrier {
public:
    Enemy();
    HalvosEngine* engine = nullptr;
    double startx = 0, starty = 0;  // where it was placed, in units; x relative to its half
    Point v;
    bool dead = false;
    std::string anim;
    void init();
};

}  // namespace halvo
