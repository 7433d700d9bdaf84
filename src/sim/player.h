#pragma once
// The robot. It lives in the engine's unmoving player layer, in engine coordinates.

#include "platform/clip.h"

namespace halvo {

class HalvosEngine;
class PlayerControl;

class Player : public Clip {
public:
    Player();
    HalvosEngine* engine = nullptr;
    PlayerControl* control = nullptr;
    void init();
};

}  // namespace halvo
