// The two halves: the following rule, the sliding step, hiding out-of-view blocks, and the
// re-evaluation of what depends on how the halves line up.

#include <cmath>

#include "audio/sound_control.h"
#include "sim/enemy.h"
#include "sim/player.h"
#include "sim/engine.h"

namespace halvo {

namespace {
// The robot may come this close to a side of the view before its half slides.
constexpr double FOLLOWMARGIN = 240;
// A slide closes 1/SLIDEEASE of its remaining distance each frame.
constexpr double SLIDEEASE = 8;
constexpr double SNAPBELOW = 0.5;
// Blocks are drawn while an edge lies strictly inside this distance of the middle.
constexpr double VIEWHALFWIDTH = 520;

// Bodies in the player layer belong to the bottom half while below the seam.
bool inBottomHalf(double y) { return y > 0; }
}  // namespace

void HalvosEngine::loop_followPlayer() {
    double W = std::round(stageSize.x / 2 / BLOCKSIZE) * BLOCKSIZE;
    double threshold = W - FOLLOWMARGIN;
    Layer& half = inBottomHalf(player->y) ? *blockLayerBottom : *blockLayerTop;
    double projected = player->x - (half.x - half.X);
    if (projected > threshold) half.X -= BLOCKSIZE;
    else if (projected < -threshold) half.X += BLOCKSIZE;
}

void HalvosEngine::loop_slideLayers() {
    bool wasMoving = blockLayerTop->moving || blockLayerBottom->moving;
    auto slide = [&](Layer& half, bool bottom) {
        double s = (half.x - half.X) / SLIDEEASE;
        auto carry = [&](double dx) {
            if (inBottomHalf(player->y) == bottom) player->x -= dx;
            for (auto& m : enemies) {
                if (inBottomHalf(m->y) == bottom) m->x -= dx;
            }
        };
        if (s == 0) {
            if (half.moving) {
                half.moving = false;
                checkShiftNow = true;
            }
        } else if (std::abs(s) < SNAPBELOW) {
            double rest = half.x - half.X;
            carry(rest);
            half.x = half.X;
            if (half.moving) {
                half.moving = false;
                checkShiftNow = true;
            }
        } else {
            carry(s);
            half.x -= s;
            if (!half.moving) {
                half.moving = true;
                checkShiftNow = true;
            }
        }
    };
    slide(*blockLayerBottom, true);
    slide(*blockLayerTop, false);
    lineUpLayers();
    bool isMoving = blockLayerTop->moving || blockLayerBottom->moving;
    if (!wasMoving && isMoving) SoundControl::levelMove();
    else if (wasMoving && !isMoving) SoundControl::levelStop();
}

void HalvosEngine::loop_hideBlocks() {
    auto hide = [](PieceList<BuildingBlock>& list) {
        for (auto& b : list) {
            double offset = layerOffset(*b);
            double left = offset + b->x, right = left + BLOCKSIZE * b->scaleX;
            auto inside = [](double e) { return e > -VIEWHALFWIDTH && e < VIEWHALFWIDTH; };
            b->visible = inside(left) || inside(right);
        }
    };
    hide(blocks);
    hide(tubeBlocks);
}

void HalvosEngine::lineUpLayers() {
    for (Layer* l : {dirtLayerTop.get(), wireLayerTop.get(), carryLayerTop.get(), effectsLayerTop.get()}) {
        l->x = blockLayerTop->x;
    }
    for (Layer* l : {dirtLayerBottom.get(), wireLayerBottom.get(), carryLayerBottom.get(),
                     effectsLayerBottom.get()}) {
        l->x = blockLayerBottom->x;
    }
}

void HalvosEngine::checkShiftChange() {
    lineUpLayers();
    checkWires();
    checkBatts();
    checkTubes();
}

}  // namespace halvo
