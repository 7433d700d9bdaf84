// The monster's look, posed at each of its 143 frames: a round crawling creature seen from
// the front (so it needs no facing), with three legs a side that step in a tripod gait while
// it crawls, big eyes that look about and glare, and a flip onto its back when it dies. The
// origin is the middle of the floor line under it.

#include "assets/art_kit.h"
#include "assets/clip_frames.h"

namespace halvo {

namespace {

using namespace art;
using EF = EnemyFrames;

constexpr double BODYY = -2;    // the body's bottom at rest, just clear of the floor
constexpr double PIVOTY = -13;  // the middle of the body, which a flip turns about
constexpr double EYEX = 6, EYEY = -15;

// One leg a side at each depth: the hip, its turn at rest, and its tint (farther is darker).
struct Leg {
    double x, y, rotation;
    uint32_t tint;
};
constexpr Leg LEGS[3] = {{6, -10, 18, 0x9A90B0FF}, {8, -8, 0, 0xC8C0D8FF}, {9, -7, -14, WHITE}};

struct MonsterPose {
    double lift = 0;                  // body raised (+) or crouched (-)
    double squashX = 1, squashY = 1;  // about the body's bottom
    double sway = 0;                  // sideways shift of the body
    double flip = 0;                  // turn of the whole creature about its middle, degrees
    double legs[2][3] = {};           // each leg raised by this many degrees: [side][depth]
    double curl = 0;                  // all legs drawn in toward the body, degrees
    double lidClose = 0;              // 0 open .. 1 shut
    double angry = 0;                 // 0 calm .. 1 glaring
    double mouth = 0;                 // 0 shut .. 1 wide open
    double pupilX = 0;
    bool dead = false;
};

MonsterPose idlePose(int f) {
    MonsterPose p;
    int n = f - EF::IDLE;
    double w = wave(n, 25);
    p.squashY = 1 + 0.03 * w;
    p.squashX = 1 - 0.02 * w;
    // Glances left and right, and two blinks, within the loop.
    p.pupilX = -1.6 * smooth(span(f, 5, 8)) * (1 - smooth(span(f, 14, 17))) +
               1.6 * smooth(span(f, 30, 33)) * (1 - smooth(span(f, 39, 42)));
    static constexpr double blink[] = {0.5, 1, 1, 0.5};
    for (int start : {19, 44}) {
        int d = f - start;
        if (d >= 0 && d < 4) p.lidClose = blink[d];
    }
    // A grumble with the idle sound.
    int g = f - EF::IDLESOUND;
    if (g >= 0 && g < 6) p.mouth = 0.35 * std::sin(g / 6.0 * std::numbers::pi);
    return p;
}

MonsterPose startCrawlPose(int f) {
    MonsterPose p;
    int n = f - EF::STARTCRAWL;
    p.angry = smooth(n / 4.0);
    if (n < 4) {  // rear up, forelegs off the ground
        double t = smooth(n / 4.0);
        p.lift = 4 * t;
        p.squashY = 1 + 0.12 * t;
        p.squashX = 1 - 0.06 * t;
        p.legs[0][2] = p.legs[1][2] = 40 * t;
    } else if (n < 9) {  // the roar, with the attack sound
        p.lift = 4;
        p.squashY = 1.12;
        p.squashX = 0.94;
        p.legs[0][2] = p.legs[1][2] = 40;
        p.mouth = 1 - smooth((n - 6) / 3.0);
        p.sway = 0.8 * wave(n, 2);
    } else {  // down into the crawling crouch, reached as the crawl begins
        double t = smooth((n - 9) / 9.0);
        p.lift = lerp(4, -1, t);
        p.squashY = lerp(1.12, 0.92, t);
        p.squashX = lerp(0.94, 1.04, t);
        p.legs[0][2] = p.legs[1][2] = 40 * (1 - t);
    }
    return p;
}

// The crouch the crawl cycle moves in.
MonsterPose crawlStance() {
    MonsterPose p;
    p.lift = -1;
    p.squashY = 0.92;
    p.squashX = 1.04;
    p.angry = 1;
    return p;
}

MonsterPose crawlPose(int f) {
    MonsterPose p = crawlStance();
    int n = f - EF::CRAWL;
    // Tripod gait: near-right, middle-left and far-right step together, then the other three.
    // Each set comes down on a step sound (73, 76, ... 85), every third frame.
    int phase = n % 6;
    double up = 30 * std::sin((phase % 3) / 3.0 * std::numbers::pi);
    bool first = phase < 3;
    p.legs[1][2] = p.legs[0][1] = p.legs[1][0] = first ? up : 0;
    p.legs[0][2] = p.legs[1][1] = p.legs[0][0] = first ? 0 : up;
    p.sway = 0.8 * wave(n, 6);
    p.lift = -1 + 0.5 * std::abs(wave(n, 6));
    p.squashY = 0.92 + 0.02 * wave(n, 3);
    return p;
}

MonsterPose deadPose(int f) {
    MonsterPose p;
    int n = f - EF::DEAD;
    if (n < 4) {  // struck: a start of surprise
        p.squashY = 1 + 0.15 * smooth(n / 3.0);
        p.squashX = 1 - 0.08 * smooth(n / 3.0);
        p.mouth = smooth(n / 3.0);
        p.lidClose = 0;
        return p;
    }
    p.dead = true;
    p.flip = 180 * smooth((n - 4) / 9.0);  // over onto its back
    p.mouth = 1 - smooth((n - 4) / 6.0);
    double kick = 0;
    if (n < 13) kick = 35;
    else if (n < 32) kick = 30 * (1 - (n - 13) / 22.0);
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < 3; ++d)
            p.legs[side][d] = kick * wave(n + d + side * 2, 5);
    }
    p.curl = 40 * smooth((n - 26) / 14.0);  // the legs fold in at the end
    return p;
}

MonsterPose startIdlePose(int f) {
    MonsterPose from = crawlStance(), p;
    double t = smooth(span(f, EF::STARTIDLE, EF::STARTIDLEEND - 3));
    p.lift = lerp(from.lift, 0, t);
    p.squashY = lerp(from.squashY, 1, t);
    p.squashX = lerp(from.squashX, 1, t);
    p.angry = 1 - t;
    return p;
}

MonsterPose monsterPose(int f) {
    f = std::clamp(f, 1, EF::FRAMES);
    if (f < EF::STARTCRAWL) return idlePose(f);
    if (f < EF::CRAWL) return startCrawlPose(f);
    if (f < EF::DEAD) return crawlPose(f);
    if (f < EF::STARTIDLE) return deadPose(f);
    return startIdlePose(f);
}

void monster(int f, Parts& out) {
    MonsterPose p = monsterPose(f);
    // Built about the middle of the body, then turned and set down.
    Parts m;
    double bottom = BODYY - p.lift - PIVOTY;
    for (int depth = 0; depth < 3; ++depth) {
        const Leg& leg = LEGS[depth];
        for (int side = 0; side < 2; ++side) {
            double s = side == 0 ? -1 : 1;
            double turn = leg.rotation - p.legs[side][depth] - p.curl;
            add(m, "monster_leg", s * leg.x + p.sway * 0.3, leg.y - PIVOTY - p.lift * 0.5,
                s, 1, s * turn, 1, leg.tint);
        }
    }
    add(m, "monster_body", p.sway, bottom, p.squashX, p.squashY);
    double face = bottom - (BODYY - EYEY) * p.squashY;  // the eyes ride the body's squash
    for (double s : {-1.0, 1.0}) {
        double ex = s * EYEX * p.squashX + p.sway;
        if (p.dead) {
            add(m, "monster_xeye", ex, face);
            continue;
        }
        add(m, "monster_eye", ex, face);
        add(m, "monster_pupil", ex + p.pupilX + s * 0.3, face + 0.8 * p.angry);
        double c = std::max(p.lidClose, 0.35 * p.angry);
        if (c > 0) {
            add(m, "monster_lid", ex, face - 5 + 10 * c, 1, (10 * c + 2) / 6, -s * 18 * p.angry);
        }
    }
    if (p.mouth > 0.02) add(m, "monster_mouth", p.sway, face + 8 * p.squashY, 1, p.mouth);
    place(out, m, 0, PIVOTY, 1, p.flip);
}

}  // namespace

namespace art {

void monsterLooks(LookTable& t) { t.add("Enemy", monster); }

}  // namespace art

}  // namespace halvo
