// Rules of play: the robot's animation. Its tilt and facing ease toward targets set by its
// ground state and the walk input, and the everyday labels are requested from the same.

#include "sim/player.h"
#include "sim/player_control.h"
#include "sim/engine.h"

namespace halvo {

namespace {
// Tilt and facing close 1/EASE of their gap each frame; a standing robot straightens up
// at half that pace.
constexpr double EASE = 4;
constexpr double STRAIGHTEN = 8;
// The lean, in degrees, while rolling or flying with a walk input.
constexpr double LEAN = 15;
// The facing follows the tilt on the ground; the two thresholds are not symmetric.
constexpr double TURNRIGHTABOVE = 3;
constexpr double TURNLEFTBELOW = -10;

double easeToward(double value, double target, double k) { return value - (value - target) / k; }

// The facing closes a quarter of its gap to one side: +1 right, -1 left.
double turnToward(double facing, bool right) { return easeToward(facing, right ? 1 : -1, EASE); }
}  // namespace

void HalvosEngine::loop_animatePlayer() {
    Player& p = *player;
    int walk = control->walk;
    // After the outcome the labels of win and death stay; only the easing goes on.
    bool requests = !win && !dead;

    if (p.grounded) {
        if (walk == 1) {
            p.rotation = easeToward(p.rotation, LEAN, EASE);
            if (requests) p.playAnim("rollstart");
        } else if (walk == -1) {
            p.rotation = easeToward(p.rotation, -LEAN, EASE);
            if (requests) p.playAnim("rollstart");
        } else {
            p.rotation = easeToward(p.rotation, 0, STRAIGHTEN);
            if (requests) p.playAnim("idle");
        }
        if (p.rotation > TURNRIGHTABOVE) p.scaleX = turnToward(p.scaleX, true);
        else if (p.rotation < TURNLEFTBELOW) p.scaleX = turnToward(p.scaleX, false);
        else p.scaleX = turnToward(p.scaleX, p.scaleX > 0);
    } else {
        if (requests) p.playAnim("jumpstart");
        // In the air the robot leans back against its direction of travel.
        if (walk == 1) p.rotation = easeToward(p.rotation, -LEAN, EASE);
        else if (walk == -1) p.rotation = easeToward(p.rotation, LEAN, EASE);
        // It does not turn in the air: a facing of exactly 0 goes right.
        p.scaleX = turnToward(p.scaleX, !(p.scaleX < 0));
    }
}

}  // namespace halvo
