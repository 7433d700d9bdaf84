// Rules of play: carrying. The robot's and the monsters' pick-up and put-down, and the
// free-piece step that lets loose pieces fall, land on the grid and change halves.

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/sound_control.h"
#include "sim/collision.h"
#include "sim/enemy.h"
#include "sim/player.h"
#include "sim/engine.h"

namespace halvo {

namespace {
// How far from the robot's position a piece's centre may lie to be picked up. A bouncy
// block, which is put down under the robot to launch it, reaches farther.
constexpr double PICKUPREACH = 52;
constexpr double BOUNCYREACH = 68;
// A monster takes a piece whose centre lies closer than this.
constexpr double MONSTERREACH = 48;
// The cell whose middle must be clear for a put-down bouncy block to launch the robot in
// place: 1.5 cells above the block's top edge, on its centre column.
constexpr double HEADROOMY = 60;
constexpr double HALFCELL = BLOCKSIZE / 2;

double cellStart(double v) { return BLOCKSIZE * std::floor(v / BLOCKSIZE); }

// Distance from a piece's centre, in engine coordinates, to a point in engine coordinates.
double centreDistance(const Carriable& c, double px, double py) {
    double dx = layerOffset(c) + c.x + HALFCELL - px, dy = c.y + HALFCELL - py;
    return std::sqrt(dx * dx + dy * dy);
}

// Moves a piece that was just put down, at engine x and layer y, into the carry layer of
// the half that holds its cell.
void intoCarryLayer(HalvosEngine& e, Carriable& c) {
    Layer& layer = c.y < 0 ? *e.carryLayerTop : *e.carryLayerBottom;
    layer.addChild(&c);
    c.x -= layer.x;
}

// Takes a free piece into the carrier's layer, keeping its engine position.
void intoCarrierLayer(Carriable& c, Node& carrier) {
    c.x += layerOffset(c);
    if (carrier.parent()) carrier.parent()->addChild(&c);
}

// Whether a point in layer coordinates lies in any piece the robot stands on or bumps into.
bool inAnySolid(HalvosEngine& e, double px, double py) {
    bool hit = false;
    e.forEachSolid([&](Piece& p) {
        if (!hit && isPointInBlock(px, py, p, false)) hit = true;
    });
    return hit;
}

// A bouncy block put down under the robot launches it only with room above; otherwise the
// robot steps one cell aside, to the left when that side is open.
void sideStep(HalvosEngine& e, const BouncyBlock& b, Player& p) {
    bool headroom = !inAnySolid(e, b.x + HALFCELL, b.y - HEADROOMY);
    bool leftFree = !inAnySolid(e, b.x - HALFCELL, b.y + HALFCELL) &&
                    !inAnySolid(e, b.x - HALFCELL, b.y - HALFCELL);
    if (headroom) return;
    if (leftFree) p.x -= BLOCKSIZE;
    else p.x += BLOCKSIZE;
}

// The pieces a free piece can come to rest on, in the order they are tested, less those
// too far from the x range `span` gives (in layer coordinates, as the landing test takes
// them): the pieces that stay put are looked up, the loose ones all walked.
// `near` is room for the lookups' answers.
template <typename Span, typename Fn>
void forEachLandingPiece(HalvosEngine& e, std::vector<int>& near, Span&& span, Fn&& fn) {
    const HalvosEngine::SolidColumns& cols = e.solidColumns();
    HalvosEngine::NearWalk<Span, Fn> walk{e, false, span, fn};
    walk(e.blocks, &cols.blocks, near);
    walk(e.doors, &cols.doors, near);
    walk(e.bouncies, nullptr, near);
    walk(e.keys, nullptr, near);
    walk(e.batts, nullptr, near);
    walk(e.switches, &cols.switches, near);
}
}  // namespace

void HalvosEngine::carryBtnPressed() {
    Player& p = *player;
    p.playAnim("pickup");

    if (Carriable* c = p.carrying) {
        c->y = p.grounded ? cellStart(p.y - BLOCKSIZE) : cellStart(p.y);
        c->x = cellStart(p.x);
        c->carried = nullptr;
        p.carrying = nullptr;
        intoCarryLayer(*this, *c);
        c->scaleX = c->scaleY = 1;
        c->rotation = 0;
        if (c->kind == PieceKind::Battery) checkShiftChange();
        if (auto* b = pieceAs<BouncyBlock>(c)) sideStep(*this, *b, p);
        return;
    }

    std::vector<Carriable*> candidates;
    for (auto& k : keys) candidates.push_back(k.get());
    for (auto& t : tazers) candidates.push_back(t.get());
    for (auto& b : batts) candidates.push_back(b.get());
    for (auto& b : bouncies) candidates.push_back(b.get());
    if (candidates.empty()) return;
    std::erase_if(candidates, [](const Carriable* c) { return c->carried != nullptr; });
    if (candidates.empty()) return;
    for (Carriable* c : candidates) c->dFromP = centreDistance(*c, p.x, p.y);
    // Equal distances keep the order of the lists: keys, tazers, batteries, bouncy blocks.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Carriable* a, const Carriable* b) { return a->dFromP < b->dFromP; });
    Carriable& nearest = *candidates.front();
    bool bouncy = nearest.kind == PieceKind::BouncyBlock;
    if (nearest.dFromP > (bouncy ? BOUNCYREACH : PICKUPREACH)) return;

    nearest.grounded = nearest.newGrounded = false;
    nearest.carried = &p;
    p.carrying = &nearest;
    intoCarrierLayer(nearest, p);
    SoundControl::switched();
    if (nearest.kind == PieceKind::Battery) checkShiftChange();
}

void HalvosEngine::carryPressed(Carriable& piece, Enemy& carrier) {
    if (piece.carried) {
        piece.y = cellStart(carrier.y - HALFCELL);
        piece.x = cellStart(piece.x);
        carrier.carrying = nullptr;
        piece.carried = nullptr;
        intoCarryLayer(*this, piece);
        // A monster leaves the piece turned and scaled as it carried it.
        if (piece.kind == PieceKind::Battery) checkShiftChange();
        return;
    }
    if (carrier.carrying) return;
    if (centreDistance(piece, carrier.x, carrier.y) < MONSTERREACH) {
        SoundControl::switched();
        piece.carried = &carrier;
        carrier.carrying = &piece;
        intoCarrierLayer(piece, carrier);
        piece.grounded = piece.newGrounded = false;
        if (piece.kind == PieceKind::Battery) checkShiftChange();
    }
}

void HalvosEngine::loop_moveCarriables() {
    std::vector<int> near;
    auto step = [this, &near](Carriable& c) {
        // Carried pieces follow their carrier; spent ones stay carried for good.
        if (c.carried) return;

        c.v.y += GRAVITY;
        c.v.y *= GENRES;
        c.y += c.v.y;

        if (c.y > tuning::WRAPY) c.y = -tuning::WRAPY;
        else if (c.y < -tuning::WRAPY) c.y = tuning::WRAPY;

        // Crossing the seam changes carry layers but keeps the engine x.
        if (c.y + BLOCKSIZE <= 0 && c.parent() != carryLayerTop.get()) {
            c.x += carryLayerBottom->x;
            c.x -= carryLayerTop->x;
            carryLayerTop->addChild(&c);
        } else if (c.y + BLOCKSIZE > 0 && c.parent() != carryLayerBottom.get()) {
            carryLayerBottom->addChild(&c);
            c.x += carryLayerTop->x;
            c.x -= carryLayerBottom->x;
        }

        c.newGrounded = false;
        auto span = [&] { return std::pair{c.x + HALFCELL, c.x + HALFCELL}; };
        forEachLandingPiece(*this, near, span, [&](Piece& other) {
            if (&other == &c) return;
            if (!isPointInBlock(c.x + HALFCELL, c.y + BLOCKSIZE, other, false)) return;
            c.y = other.y - BLOCKSIZE;
            c.x = BLOCKSIZE * roundHalfUp(c.x / BLOCKSIZE);
            c.v.y = 0;
            c.newGrounded = true;
        });

        if (c.grounded != c.newGrounded) {
            SoundControl::switched();
            c.grounded = c.newGrounded;
            checkShiftNow = true;
        }
    };
    for (auto& k : keys) step(*k);
    for (auto& b : batts) step(*b);
    for (auto& b : bouncies) step(*b);
    for (auto& t : tazers) step(*t);
}

}  // namespace halvo
