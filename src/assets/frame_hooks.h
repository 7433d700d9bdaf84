#pragma once
// What the clips' frame actions ask of the rules. The rules fill these in when they start;
// until then an action that needs them does nothing, and a chance draw gives 0.

#include <functional>
#include <string_view>

namespace halvo {

class Clip;

struct PlayerFrameHooks {
    // Actions of the robot body's timeline, by name: "spark" and "smoke" at the frames of
    // the dying stretch (a burst or a puff at the robot), and "pickupEnd" at the end of the
    // pickup, after the clip has stopped there (the robot forgets its label and goes idle).
    static inline std::function<void(Clip& body, std::string_view action)> action;

    static void run(Clip& body, std::string_view name) {
        if (action) action(body, name);
    }
};

// The chance draws of frame actions (the head's next face, the monster's idle sound), taken
// from the game's one random source so that replays stay exact.
struct FrameChance {
    static inline std::function<double()> next;  // uniform in [0, 1)

    static double draw() { return next ? next() : 0; }
};

}  // namespace halvo
