#pragma once
// A crawling monster. It lives in the player layer, in engine coordinates.

#include "platform/clip.h"

namespace halvo {

class HalvosEngine;

class Enemy : public Clip {
public:
    Enemy();
    HalvosEngine* engine = nullptr;
    double startx = 0, starty = 0;  // where it was placed, in units; x relative to its half
    void init();
};

}  // namespace halvo
