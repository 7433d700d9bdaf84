// Rules of play: monsters. They wake near the robot, crawl toward it, hop at walls, leap at
// it, press switches, pick up keys and open doors, and end the stage at a touch unless the
// robot carries a tazer.

#include <cmath>
#include <type_traits>

#include "audio/sound_control.h"
#include "sim/collision.h"
#include "sim/enemy.h"
#include "sim/player.h"
#include "sim/engine.h"

namespace halvo {

namespace {
// A monster leaps at the robot closer than this, and chases it closer than CHASERANGE.
constexpr double LEAPRANGE = 50;
constexpr double CHASERANGE = 220;
// Crawling speed, as a share of the robot's walking speed.
constexpr double CRAWLSHARE = 0.7;
// The robot's x must be more than this to a side before a monster turns that way.
constexpr double TURNMARGIN = 1;
// A touch closer than this, between the two bodies' middles, ends the stage.
constexpr double ATTACKREACH = 20;
constexpr double MONSTERMIDDLE = 13;  // above the monster's origin
constexpr double PLAYERMIDDLE = 29;   // above the robot's origin
// A monster takes a key whose bottom edge's middle lies closer than this.
constexpr double KEYREACH = 10;
// A carried key rides here, relative to the monster, closing 1/CARRYEASE of the way a frame.
constexpr double CARRYX = -10, CARRYY = -40;
constexpr double CARRYEASE = 4;
using tuning::BOUNCEFRAME;
using tuning::BOUNCESPEED;
using tuning::WALLGAP;
using tuning::WRAPY;
}  // namespace

void HalvosEngine::loop_moveAndBlockEnemies() {
    const Player& p = *player;
    for (auto& mp : enemies) {
        Enemy& m = *mp;
        // 1-2. Gravity pulls the dead too.
        bool groundedNow = false;
        m.v.y += GRAVITY;

        // 3. Decide.
        if (!m.dead) {
            double target = 0;
            double d = std::hypot(p.x - m.x, p.y - m.y);
            if (m.jump) {
                SoundControl::playerJump();
                m.v.y -= JUMPSPEEDY;
                m.grounded = groundedNow = m.jump = false;
            }
            if (d < LEAPRANGE) {
                if (m.grounded) {
                    SoundControl::playerJump();
                    m.v.y -= JUMPSPEEDY;
                    m.grounded = groundedNow = false;
                    if (!dead) SoundControl::monsterAttack();
                }
            } else if (d < CHASERANGE) {
                if (p.x > m.x + TURNMARGIN) target = WALKSPEED * CRAWLSHARE;
                else if (p.x < m.x - TURNMARGIN) target = -WALKSPEED * CRAWLSHARE;
                m.playAnim("startCrawl");
            } else {
                m.playAnim(m.anim.empty() ? "idle" : "startIdle");
            }
            // Speeding up or turning takes the target at once; slowing down is left to the
            // ground's resistance.
            if (std::abs(target) > std::abs(m.v.x) || signOf(target) != signOf(m.v.x)) {
                m.v.x = target;
            }
            m.v.y *= GENRES;
            if (m.grounded) {
                m.v.x *= GROUNDRES;
                if (std::abs(m.v.x) > WALKSPEED) m.v.x = signOf(m.v.x) * WALKSPEED;
            } else if (std::abs(m.v.x) > MAXAIRSPEED) {
                m.v.x = signOf(m.v.x) * MAXAIRSPEED;
            }
        }

        // 4-5. Move; the dead only fall.
        if (!m.dead) m.x += m.v.x;
        m.y += m.v.y;

        // 6. A carried key follows.
        if (m.carrying) {
            m.carrying->x -= (m.carrying->x - (m.x + CARRYX)) / CARRYEASE;
            m.carrying->y -= (m.carrying->y - (m.y + CARRYY)) / CARRYEASE;
        }

        // 7. Wrap at the outer edges, taking the key along.
        bool wrapped = false;
        if (m.y > WRAPY) m.y = -WRAPY, wrapped = true;
        else if (m.y < -WRAPY) m.y = WRAPY, wrapped = true;
        if (wrapped && m.carrying) m.carrying->y = m.y + CARRYY;

        // 8. Collision pass: bottom, top, left, right against each solid piece, each test
        // seeing where the tests before it left the monster.
        auto span = [&] { return std::pair{m.x + m.col_left->x, m.x + m.col_right->x}; };
        forEachSolidNear(true, span, [&](auto& piece) {
            using Kind = std::decay_t<decltype(piece)>;
            if (!mayTouch(piece, m.x + m.col_left->x, m.y + m.col_top->y, m.x + m.col_right->x,
                          m.y + m.col_bottom->y)) {
                return;
            }
            double left = layerOffset(piece) + piece.x;
            for (const Node* point : {m.col_bottom, m.col_top, m.col_left, m.col_right}) {
                if (!isPointInBlock(m.x + point->x, m.y + point->y, piece, true)) continue;
                if (testUnlockDoor(piece, m)) return;
                bool hop = false;
                if (point == m.col_bottom) {
                    if constexpr (std::is_same_v<Kind, BouncyBlock>) {
                        // Monsters bounce with no headroom test, and a bounce is no footing.
                        m.y = piece.y;
                        m.v.y = -BOUNCESPEED;
                        piece.gotoAndPlay(BOUNCEFRAME);
                    } else {
                        m.y = piece.y;
                        m.v.y = 0;
                        groundedNow = true;
                        if constexpr (std::is_same_v<Kind, Switch>) {
                            piece.tempActive = true;
                            m.onSwitch = true;
                        } else {
                            m.onSwitch = false;
                        }
                    }
                } else if (point == m.col_top) {
                    m.y = piece.y + BLOCKSIZE * piece.cellsY() - m.col_top->y;
                    m.v.y = 0;
                } else if (point == m.col_left) {
                    m.x = left + BLOCKSIZE * piece.cellsX() - m.col_left->x + WALLGAP;
                    m.v.x = 0;
                    hop = true;
                } else {
                    m.x = left - m.col_right->x - WALLGAP;
                    m.v.x = 0;
                    hop = true;
                }
                // `grounded` still holds last frame's footing here, unless this step's hop or
                // leap cleared it.
                if (hop && m.grounded && !m.dead && !m.onSwitch) m.jump = true;
            }
        });

        // 9.
        m.grounded = groundedNow;
    }
}

void HalvosEngine::loop_monsterPickup() {
    for (auto& mp : enemies) {
        Enemy& m = *mp;
        if (m.dead) continue;
        for (auto& k : keys) {
            // Spent keys are off the display and still marked carried.
            if (!k->parent() || k->carried) continue;
            double kx = k->x + BLOCKSIZE / 2 + layerOffset(*k), ky = k->y + BLOCKSIZE;
            if (std::hypot(kx - m.x, ky - m.y) < KEYREACH) carryPressed(*k, m);
        }
    }
}

void HalvosEngine::loop_attackPlayer() {
    Player& p = *player;
    for (auto& mp : enemies) {
        Enemy& m = *mp;
        if (m.dead) continue;
        double d = std::hypot(p.x - m.x, (p.y - PLAYERMIDDLE) - (m.y - MONSTERMIDDLE));
        if (d >= ATTACKREACH) continue;
        auto* tazer = pieceAs<Tazer>(p.carrying);
        if (!tazer) {
            // The touch decides the frame: lava is not looked at.
            stageLost();
            return;
        }
        // The tazer is spent: it stays in its list, still marked carried, off the display.
        tazer->visible = false;
        if (tazer->parent()) tazer->parent()->removeChild(tazer);
        p.carrying = nullptr;
        if (m.carrying) carryPressed(*m.carrying, m);
        // The offset of the layer the burst goes into: createSpark puts y = 0 in the top half.
        const Layer& effects = m.y > 0 ? *effectsLayerBottom : *effectsLayerTop;
        createSpark(m.x - effects.x, m.y);
        m.dead = true;
        m.playAnim("dead");
        m.v.y -= JUMPSPEEDY;  // it hops as it dies
        // A second monster in reach this frame meets a robot without a tazer.
    }
    for (auto& lava : lavas) {
        if (isPointInBlock(p.x + p.col_bottom->x, p.y + p.col_bottom->y, *lava, true)) {
            stageLost();
            return;
        }
    }
}

}  // namespace halvo
