#pragma once
// The short-lived visual effects: particles in open tubes and streaming into the gate, lava
// drops, sparks and smoke puffs. Each is a clip of its own class that moves by its velocity.

#include <string_view>

#include "platform/clip.h"

namespace halvo {

class Particle : public Clip {
public:
    explicit Particle(std::string_view className);
    double vx = 0, vy = 0;
    double v = 0;  // a gate particle's speed along (vx, vy)
};

}  // namespace halvo
