// Rules of play: effects. Doors fade toward their target opacity, which is what opens and
// closes them for collision; everything else here is for the eye only.

#include "sim/effects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "assets/asset_library.h"
#include "platform/platform.h"
#include "sim/player.h"
#include "sim/engine.h"

namespace halvo {

namespace {
// Doors close the gap to their target by this much a frame, and snap to it from closer
// than DOORSNAP, so a door takes ten frames either way.
constexpr double DOORSTEP = 0.1;
constexpr double DOORSNAP = 0.15;
// Particles are drawn in their block's or the gate's own coordinates, where it spans this.
constexpr double SPAN = 40;
constexpr double TUBESPAWN = 0.1;  // chance a frame per cell of height
constexpr double TUBEDRAG = 0.95;
constexpr double TUBEMINSPEED = 0.2;
constexpr double TUBEINSET = 3;  // particles start this far inside the tube's ends
constexpr double GATESPAWNABOVE = 0.5;
constexpr double GATEWINSPREAD = 120;  // after a win, from a square three times as wide
constexpr double GATESPEED = 0.5;
constexpr double GATEACCEL = 1.05;
constexpr double GATEREACHED = 2;
constexpr double LAVASPAWN = 0.05;   // chance a frame per cell of width
constexpr double LAVAGRAVITY = 0.1;  // share of the engine's gravity a drop feels
constexpr double SPARKSHRINK = 0.95;
constexpr double SPARKGONE = 0.02;
constexpr double SMOKEGROW = 0.015;
constexpr double SMOKEFULL = 1;
constexpr double SMOKEFADE = 0.1;
constexpr double SMOKEGONE = 0.05;
constexpr double SMOKESTART = 0.02;
// A won robot floats up and fades out while the end wait runs.
constexpr double WINRISE = 0.5;
constexpr double WINFADE = 0.03;

Particle& asParticle(Node* n) { return static_cast<Particle&>(*n); }

// Takes a particle off its block and out of both lists that hold it.
void dropParticle(std::vector<Node*>& list, std::size_t i, PieceList<Clip>& owner) {
    Node* p = list[i];
    if (p->parent()) p->parent()->removeChild(p);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    auto it = std::find_if(owner.begin(), owner.end(), [&](auto& c) { return c.get() == p; });
    if (it != owner.end()) owner.erase(it);
}

// Walks a list of owned effects, dropping those `done` says are spent; the index advances
// only past those that stay.
template <typename Fn>
void updateEffects(PieceList<Clip>& list, Fn&& done) {
    for (std::size_t i = 0; i < list.size();) {
        Particle& p = static_cast<Particle&>(*list[i]);
        if (done(p)) {
            if (p.parent()) p.parent()->removeChild(&p);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}
}  // namespace

Particle::Particle(std::string_view className) : Clip(AssetLibrary::timeline(className)) {
    mouseEnabled = mouseChildren = false;
}

void HalvosEngine::loop_animateEffects() {
    auto random = [this] { return platform.random.next(); };
    auto adopt = [this](Node& into, std::vector<Node*>& list, const char* className) {
        auto p = std::make_unique<Particle>(className);
        Particle& raw = *p;
        into.addChild(&raw);
        list.push_back(&raw);
        blockParticles.push_back(std::move(p));
        return &raw;
    };

    // 1. Door fade.
    for (auto& d : doors) {
        if (std::abs(d->alpha - d->galpha) < DOORSNAP) d->alpha = d->galpha;
        if (d->galpha < d->alpha) d->alpha -= DOORSTEP;
        else if (d->galpha > d->alpha) d->alpha += DOORSTEP;
    }

    // 2. Tube particles, in shown tubes only.
    for (auto& b : tubeBlocks) {
        if (!b->visible) continue;
        if (b->tubeActive && random() < TUBESPAWN * b->scaleY) {
            Particle& p = *adopt(*b, b->particles, "particle");
            p.y = random() * SPAN;
            // k times its natural size on a block of any size.
            double k = 0.5 + random() * 2;
            p.scaleX = k / b->scaleX;
            p.scaleY = k / b->scaleY;
            if (random() > 0.5) {
                p.x = SPAN - TUBEINSET;
                p.vx = -0.25 - random() * 1.75;
            } else {
                p.x = TUBEINSET;
                p.vx = 0.25 + random() * 1.75;
            }
            p.vx /= b->scaleX;
        }
        for (std::size_t i = 0; i < b->particles.size();) {
            Particle& p = asParticle(b->particles[i]);
            p.x += p.vx * b->scaleX;
            p.vx *= TUBEDRAG;
            if (std::abs(p.vx) < TUBEMINSPEED) dropParticle(b->particles, i, blockParticles);
            else ++i;
        }
    }

    // 3. Win rise.
    if (win) player->y -= WINRISE;

    // 4. Gate particles, streaming to its centre; a flood of bigger ones after a win.
    if (gate) {
        double threshold = win ? 0 : GATESPAWNABOVE;
        const double centre = SPAN / 2;
        if (random() > threshold) {
            Particle& p = *adopt(*gate, gate->particles, "gateParticle");
            if (!win) {
                p.x = random() * SPAN;
                p.y = random() * SPAN;
                p.scaleX = p.scaleY = 0.05 + random() * 0.8;
            } else {
                p.scaleX = p.scaleY = 0.05 + random() * 2;
                p.x = centre + random() * GATEWINSPREAD - GATEWINSPREAD / 2;
                p.y = centre + random() * GATEWINSPREAD - GATEWINSPREAD / 2;
            }
            double angle = std::atan2(p.y - centre, p.x - centre);
            p.vx = -std::cos(angle);
            p.vy = -std::sin(angle);
            p.v = GATESPEED;
        }
        for (std::size_t i = 0; i < gate->particles.size();) {
            Particle& p = asParticle(gate->particles[i]);
            p.v *= GATEACCEL;
            p.x += p.vx * p.v;
            p.y += p.vy * p.v;
            // One that overshoots the centre flies on outward until the stage ends.
            if (std::hypot(p.x - centre, p.y - centre) < GATEREACHED) {
                dropParticle(gate->particles, i, blockParticles);
            } else {
                ++i;
            }
        }
    }

    // 5. Lava drops, thrown up from the top edge and falling back into it.
    for (auto& b : lavas) {
        if (!b->visible) continue;
        if (random() < LAVASPAWN * b->scaleX) {
            Particle& p = *adopt(*b, b->particles, "lavaDrop");
            p.y = 0;
            p.x = random() * SPAN;
            double k = 0.5 + random() * 1.5;
            p.scaleX = k / b->scaleX;
            p.scaleY = k / b->scaleY;
            p.vx = (-1 + random() * 2) / b->scaleX;
            p.vy = (-3 - random() * 3) / b->scaleY;
        }
        for (std::size_t i = 0; i < b->particles.size();) {
            Particle& p = asParticle(b->particles[i]);
            p.x += p.vx;
            p.vy += GRAVITY / b->scaleY * LAVAGRAVITY;
            p.y += p.vy;
            if (p.vy > 0 && p.y > 0) dropParticle(b->particles, i, blockParticles);
            else ++i;
        }
    }

    // 6. Sparks shrink as they fall.
    updateEffects(sparkEffects, [](Particle& p) {
        p.scaleX *= SPARKSHRINK;
        p.scaleY = p.scaleX;
        p.x += p.vx;
        p.y += p.vy;
        p.vy += GRAVITY / 3;
        return p.scaleX < SPARKGONE;
    });

    // 7. Smoke grows, then fades once full size.
    updateEffects(smokeEffects, [](Particle& p) {
        p.scaleX += SMOKEGROW;
        p.scaleY = p.scaleX;
        p.x += p.vx;
        p.y += p.vy;
        if (p.scaleX > SMOKEFULL) p.alpha -= SMOKEFADE;
        return p.alpha < SMOKEGONE;
    });

    // 8. Win fade.
    if (win) player->alpha -= WINFADE;
}

void HalvosEngine::createSpark(double x, double y) {
    auto random = [this] { return platform.random.next(); };
    // 5 to 10, the ends half as likely as the counts between.
    int count = static_cast<int>(std::floor(5 + random() * 5 + 0.5));
    Layer& layer = y > 0 ? *effectsLayerBottom : *effectsLayerTop;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<Particle>("Spark");
        p->x = x;
        p->y = y;
        p->vx = 10 - random() * 20;
        p->vy = -random() * 10;
        p->scaleX = p->scaleY = 1 + random() * 3;
        p->rotation = random() * 90;
        layer.addChild(p.get());
        sparkEffects.push_back(std::move(p));
    }
}

void HalvosEngine::createSmoke(double x, double y) {
    auto random = [this] { return platform.random.next(); };
    auto p = std::make_unique<Particle>("Smoke");
    p->x = x;
    p->y = y;
    p->vx = 1 - random() * 2;
    p->vy = -1 - random();
    p->scaleX = p->scaleY = SMOKESTART;
    p->rotation = random() * 360;
    Layer& layer = y > 0 ? *effectsLayerBottom : *effectsLayerTop;
    layer.addChild(p.get());
    smokeEffects.push_back(std::move(p));
}

}  // namespace halvo
