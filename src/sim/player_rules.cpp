// The robot's movement and its collisions with the solid pieces.

#include <algorithm>
#include <cmath>

#include "audio/sound_control.h"
#include "sim/collision.h"
#include "sim/player.h"
#include "sim/player_control.h"
#include "sim/engine.h"

namespace halvo {

namespace {
// A carried piece rides this far above the robot's origin.
constexpr double CARRYHEIGHT = 70;
using tuning::WALLGAP;
using tuning::WRAPY;
}  // namespace

// Sets the robot's speed from input and forces, then moves it, its load and finally wraps it
// vertically. It reads grounded and walled as loop_blockPlayer leaves them. While the robot is in
// its travel tube, gravity, walking and jumping are skipped, and loop_tubePlayer supplies the
// push.
void HalvosEngine::loop_movePlayer() {
    Player& p = *player;
    int walk = control->walk;
    bool inTravelTube = p.inTube && p.inMoveTube && p.inTube == p.inMoveTube;
    if (!inTravelTube) {
        if (!win) p.v.y += GRAVITY;
        else p.v.x = 0;
        if (p.grounded) {
            if (walk != 0) p.v.x = walk * WALKSPEED;
            if (dead) p.v.x = 0;
            if (control->jump) {
                SoundControl::playerJump();
                p.v.y -= JUMPSPEEDY;
                if (!p.walled) p.v.x = walk * JUMPSPEEDX;
                p.grounded = false;
                control->jump = false;
                if (walk == 1) p.rotation = 45;
                else if (walk == -1) p.rotation = -45;
            }
        }
        // This also applies in the frame of a jump, which has just cleared grounded. In the air,
        // input sets the sideways speed at once instead of building it up.
        if (!p.grounded && walk != 0) p.v.x = walk * JUMPSPEEDX;
        p.v.y *= GENRES;
    }
    if (p.grounded) {
        if (walk == 0) p.v.x *= GROUNDRES;
        if (std::abs(p.v.x) > WALKSPEED) p.v.x = signOf(p.v.x) * WALKSPEED;
    } else if (std::abs(p.v.x) > MAXAIRSPEED) {
        p.v.x = signOf(p.v.x) * MAXAIRSPEED;
    }
    p.x += p.v.x;
    p.y += p.v.y;
    if (Carriable* c = p.carrying) {
        // The load closes a third of its remaining distance each frame, so a gap of 30 becomes 20,
        // then about 13.3, and it trails behind the robot.
        c->x -= (c->x - p.x) / 3;
        c->y -= (c->y - (p.y - CARRYHEIGHT)) / 3;
        c->scaleX = p.scaleX;
        c->rotation = p.rotation;
    }
    // The comparison is strict, so a robot put at exactly -500 does not wrap straight back. The
    // load is set one cell above it, or it would drift across the whole playfield.
    if (p.y > WRAPY) {
        p.y = -WRAPY;
        if (p.carrying) p.carrying->y = p.y - BLOCKSIZE;
    } else if (p.y < -WRAPY) {
        p.y = WRAPY;
        if (p.carrying) p.carrying->y = p.y - BLOCKSIZE;
    }
}

void HalvosEngine::loop_blockPlayer() {
    Player& p = *player;
    p.newGrounded = false;
    p.walled = false;
    // The robot's points span from its left to its right points and from head to feet.
    struct Box {
        double x0, y0, x1, y1;
    };
    // Computed afresh on each use, because a contact moves the robot and later pieces must be
    // tested against its new place.
    auto box = [&] {
        Box b{p.x, p.y, p.x, p.y};
        for (const auto& m : p.markers) {
            b.x0 = std::min(b.x0, p.x + m->x), b.x1 = std::max(b.x1, p.x + m->x);
            b.y0 = std::min(b.y0, p.y + m->y), b.y1 = std::max(b.y1, p.y + m->y);
        }
        return b;
    };
    auto span = [&] {
        Box b = box();
        return std::pair{b.x0, b.x1};
    };
    auto contact = [&](Piece& piece) {
        Box b = box();
        if (!mayTouch(piece, b.x0, b.y0, b.x1, b.y1)) return;
        double offset = layerOffset(piece);
        // Feet.
        if (isPointInBlock(p.x + p.col_bottom->x, p.y + p.col_bottom->y, piece, true)) {
            // A true result ends the contact, so the door neither holds the robot up nor pushes
            // it.
            if (testUnlockDoor(piece, p)) return;
            auto* bouncy = pieceAs<BouncyBlock>(&piece);
            bool headroom = false;
            if (bouncy) {
                // The middle of the cell two rows above, in the bouncy block's own layer.
                double hx = bouncy->x + BLOCKSIZE / 2, hy = bouncy->y - BLOCKSIZE * 1.5;
                bool blocked = false;
                forEachSolid([&](Piece& other) {
                    if (!blocked && isPointInBlock(hx, hy, other, false)) blocked = true;
                });
                headroom = !blocked;
            }
            // Without headroom a bouncy block acts as plain floor. For a block at (200, 400) the
            // point tested is (220, 340).
            if (bouncy && headroom) {
                p.y = piece.y;
                p.v.y = -tuning::BOUNCESPEED;
                p.grounded = false;
                bouncy->gotoAndPlay(tuning::BOUNCEFRAME);
            } else {
                if (auto* sw = pieceAs<Switch>(&piece)) sw->tempActive = true;
                p.y = piece.y;
                p.v.y = 0;
                // Only noted here; grounded itself changes after all the contacts, where landing
                // can be told from standing.
                p.newGrounded = true;
            }
        }
        // Head.
        if (isPointInBlock(p.x + p.col_top->x, p.y + p.col_top->y, piece, true)) {
            if (testUnlockDoor(piece, p)) return;
            // Puts the head point on the piece's lower edge. Returning afterwards keeps a ceiling
            // from also acting as a wall.
            p.y = piece.y + BLOCKSIZE * piece.cellsY() - p.col_top->y;
            p.v.y = 0;
            return;
        }
        // Sides.
        for (const Node* c : p.leftPoints) {
            if (isPointInBlock(p.x + c->x, p.y + c->y, piece, true) && !testUnlockDoor(piece, p)) {
                // The layer's offset turns the piece's x into engine coordinates. With offset 10,
                // piece x 80, one cell of width and a point at -15, the robot goes to 10 + 80 + 40
                // + 15 + 0.2 = 145.2, its point just clear of the edge at 130.
                p.x = offset + piece.x + BLOCKSIZE * piece.cellsX() - c->x + WALLGAP;
                p.v.x = 0;
                p.walled = true;
            }
        }
        for (const Node* c : p.rightPoints) {
            if (isPointInBlock(p.x + c->x, p.y + c->y, piece, true) && !testUnlockDoor(piece, p)) {
                p.x = offset + piece.x - c->x - WALLGAP;
                p.v.x = 0;
                p.walled = true;
            }
        }
    };
    forEachSolidNear(true, span, contact);
    // The sound plays only on the change from air to ground. A robot with no floor contact in this
    // pass, as after walking off a ledge, becomes airborne.
    if (!p.grounded && p.newGrounded) {
        SoundControl::playerJump();
        p.grounded = true;
    } else if (!p.newGrounded && p.grounded) {
        p.grounded = false;
    }
}

}  // namespace halvo
