// Tubes: which tube blocks join across a junction, and how the robot travels through them.
// Tubes open and close only at a re-evaluation; the robot's passage runs every frame.

#include "audio/sound_control.h"
#include "sim/collision.h"
#include "sim/player.h"
#include "sim/engine.h"

namespace halvo {

namespace {

// The two junctions: the seam, and the outer edges that the vertical wrap joins.
using tuning::BOTTOMEDGEY;
using tuning::SEAMY;
using tuning::TOPEDGEY;
// Only a tube this many cells wide carries the robot; any other width ejects it.
constexpr double CARRYINGWIDTH = 2;
// Speed toward the junction gained per frame and per cell of the travel tube's height.
constexpr double TRAVELPUSH = 0.45 * HalvosEngine::GRAVITY;
// Speed away from the junction added per frame while a tube refuses the robot.
constexpr double EJECTPUSH = 3 * HalvosEngine::GRAVITY;

double engineLeft(const BuildingBlock& t) { return layerOffset(t) + t.x; }
double topEdge(const BuildingBlock& t) { return t.y; }
double bottomEdge(const BuildingBlock& t) { return t.y + BLOCKSIZE * t.scaleY; }

bool carriesRobot(const BuildingBlock& t) { return t.tubeActive && t.scaleX == CARRYINGWIDTH; }

}  // namespace

void HalvosEngine::checkTubes() {
    // 1. Forget the last pairing.
    for (auto& t : tubeBlocks) t->newTubeActive = false;

    // 2. Join every pair that meets edge to edge at a junction.
    for (size_t i = 0; i < tubeBlocks.size(); ++i) {
        for (size_t j = i + 1; j < tubeBlocks.size(); ++j) {
            BuildingBlock& a = *tubeBlocks[i];
            BuildingBlock& b = *tubeBlocks[j];
            if (a.parent() == b.parent()) continue;
            if (a.scaleX != b.scaleX) continue;
            if (engineLeft(a) != engineLeft(b)) continue;
            if ((topEdge(a) == SEAMY && bottomEdge(b) == SEAMY) ||
                (topEdge(b) == SEAMY && bottomEdge(a) == SEAMY)) {
                BuildingBlock& upper = a.y < b.y ? a : b;
                BuildingBlock& lower = a.y < b.y ? b : a;
                upper.tubePos = 1;
                lower.tubePos = -1;
            } else if (topEdge(a) == TOPEDGEY && bottomEdge(b) == BOTTOMEDGEY) {
                a.tubePos = -1;
                b.tubePos = 1;
            } else if (topEdge(b) == TOPEDGEY && bottomEdge(a) == BOTTOMEDGEY) {
                b.tubePos = -1;
                a.tubePos = 1;
            } else {
                continue;
            }
            a.newTubeActive = true;
            b.newTubeActive = true;
        }
    }

    // 3. Open the newly joined tubes and close the rest.
    bool anyOpen = false;
    for (auto& t : tubeBlocks) {
        if (!t->newTubeActive) t->tubeActive = false;
        if (t->newTubeActive && !t->tubeActive) {
            t->playAnim("tubeOpen");
            t->tubeActive = true;
        } else if (!t->tubeActive) {
            t->playAnim("tube");
        }
        anyOpen = anyOpen || t->tubeActive;
    }

    // 4. The hum runs while any tube is open.
    if (anyOpen) SoundControl::tubesActive();
    else SoundControl::tubesInactive();
}

void HalvosEngine::loop_tubePlayer() {
    Player& p = *player;

    // 1, 2. The first tube holding the feet or the head decides.
    BuildingBlock* chosen = nullptr;
    for (auto& tube : tubeBlocks) {
        BuildingBlock& t = *tube;
        if (isPointInBlock(p.x + p.col_bottom->x, p.y + p.col_bottom->y, t, true)) {
            if (carriesRobot(t)) {
                chosen = &t;
                if (!p.inMoveTube) p.inMoveTube = &t;
            } else if (p.y > t.y + BLOCKSIZE / 2 * t.scaleY || p.v.y < 0) {
                // Pushed back out, away from the junction.
                if (p.v.y > 0) p.v.y = 0;
                p.v.y -= t.tubePos * EJECTPUSH;
            }
            break;
        }
        if (isPointInBlock(p.x + p.col_top->x, p.y + p.col_top->y, t, true)) {
            if (carriesRobot(t)) {
                chosen = &t;
                if (!p.inMoveTube) p.inMoveTube = &t;
            }
            break;
        }
    }

    // 3.
    p.inTube = chosen;

    // 4. Pushed along the travel tube; in the partner, a stop or a turn ends the passage.
    if (p.inMoveTube && p.inTube) {
        if (p.inMoveTube == p.inTube) {
            p.v.y += p.inTube->tubePos * p.inTube->scaleY * TRAVELPUSH;
        } else if (signOf(p.oldv.y) != signOf(p.v.y)) {
            chosen = nullptr;
        }
    }

    // 5.
    if (!chosen) {
        p.inTube = nullptr;
        p.inMoveTube = nullptr;
    }

    // 6.
    p.oldv = p.v;
}

}  // namespace halvo
