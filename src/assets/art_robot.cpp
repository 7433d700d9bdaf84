// The robot's looks: the body clip "Player" (wheels, chassis, body, arm) posed at every one
// of its 366 frames, and the head clip "PlayerHead" (shell, antenna, eyes) that rides on it.
// The origin is the robot's feet: the middle of the floor line under the wheels. The body
// faces +x; the rules mirror the whole clip to face left.

#include "assets/art_kit.h"
#include "assets/clip_frames.h"

namespace halvo {

namespace {

using namespace art;

constexpr double WHEELX = 8, WHEELY = -7;  // wheel hubs; the tyres touch the floor line
constexpr double BODYY = -8;               // the body's bottom, resting on the chassis
constexpr double BODYH = 27;               // the body sprite's height
constexpr double NECKSINK = 2;             // the head sits this far into the body's top
constexpr double SHOULDERX = -6, SHOULDERY = -16;

// Everything that moves on the body, at one frame.
struct BodyPose {
    double wheel = 0;      // the wheels' turn, degrees
    double wheelDrop = 0;  // the wheels hanging lower, in the air
    double lift = 0;       // the body raised above its rest
    double squash = 1;     // the body's height, as a share of its rest height
    double lean = 0;       // the body's turn about its bottom, degrees, + leans forward
    double shake = 0;      // sideways jitter
    double arm = 8;        // the arm's turn from hanging down, degrees, + swings back
    double headTurn = 0;   // the head's own turn on the neck, + nods forward
    double headDrop = 0;   // the head sinking onto the body
};

using PF = PlayerFrames;

// Wheel turn per frame while rolling. The roll cycle shows 30 frames, so 30 turns of this
// size are a whole number of the hub's three-fold symmetry, and the loop has no hitch.
constexpr double ROLLTURN = 48;

BodyPose idlePose(int f) {
    BodyPose p;
    double w = wave(f - PF::IDLE, PF::IDLEEND - PF::IDLE);
    p.squash = 1 + 0.02 * w;
    p.lift = 0.3 * w;
    p.arm = 8 + 3 * wave(f - PF::IDLE, PF::IDLEEND - PF::IDLE, 0.25);
    return p;
}

BodyPose rollPose(int f) {
    BodyPose p;
    if (f < PF::ROLL) {
        // Rolling start: the wheels spin up evenly to the rolling turn, the arm swings back.
        int n = f - PF::ROLLSTART + 1;
        double steps = PF::ROLL - PF::ROLLSTART;
        p.wheel = ROLLTURN / steps * n * (n + 1) / 2;
        double t = n / steps;
        p.arm = lerp(8, 24, smooth(t));
        p.squash = 1 - 0.04 * std::sin(t * std::numbers::pi);
        return p;
    }
    int n = f - PF::ROLL;
    double period = PF::ROLLEND - PF::ROLL;  // the 30 frames shown
    double rampEnd = ROLLTURN / (PF::ROLL - PF::ROLLSTART) * (PF::ROLL - PF::ROLLSTART) *
                     (PF::ROLL - PF::ROLLSTART + 1) / 2;
    p.wheel = rampEnd + ROLLTURN * (n + 1);
    p.lift = 0.5 * wave(n, period / 3);
    p.squash = 1 - 0.015 * wave(n, period / 3, 0.25);
    p.arm = 22 + 8 * wave(n, period / 2);
    return p;
}

BodyPose jumpPose(int f) {
    BodyPose p;
    if (f < PF::JUMP) {
        // Take-off: a stretch, the arm flung up behind, the wheels hanging down.
        double t = span(f, PF::JUMPSTART, PF::JUMP - 1);
        p.squash = 1 + 0.1 * std::sin(std::min(1.0, t * 2) * std::numbers::pi);
        p.arm = lerp(20, 140, smooth(t * 1.6));
        p.wheelDrop = 1.5 * smooth(t * 2);
        p.wheel = 30 * (f - PF::JUMPSTART);
        return p;
    }
    int n = f - PF::JUMP;
    double period = PF::JUMPEND - PF::JUMP;  // the 19 frames shown
    p.squash = 1 + 0.02 * wave(n, period);
    p.arm = 140 + 10 * wave(n, period);
    p.wheelDrop = 1.5;
    p.wheel = n * 240 / period;  // two thirds of a turn per loop: no hitch at the loop
    return p;
}

BodyPose winPose(int f) {
    BodyPose p;
    int n = f - PF::WIN;
    p.wheel = 20.0 * n;
    if (n < 7) {  // crouch to spring
        double t = smooth(n / 6.0);
        p.squash = lerp(1, 0.86, t);
        p.arm = lerp(8, 40, t);
    } else if (n < 15) {  // up, arm raised
        double t = smooth((n - 7) / 7.0);
        p.squash = lerp(0.86, 1.1, t);
        p.lift = 6 * std::sin(t * std::numbers::pi / 2);
        p.arm = lerp(40, 175, t);
    } else if (n < 23) {  // down again
        double t = smooth((n - 15) / 7.0);
        p.squash = lerp(1.1, 0.94, t);
        p.lift = 6 * (1 - t);
        p.arm = 175;
    } else if (n < 35) {  // a smaller second hop
        double t = (n - 23) / 11.0;
        p.lift = 4 * std::sin(t * std::numbers::pi);
        p.squash = 0.97 + 0.06 * std::sin(t * std::numbers::pi);
        p.arm = 175 - 12 * std::sin(t * 2 * std::numbers::pi);
    } else {  // waving, easing to a still pose by the hold
        double fade = 1 - span(f, PF::WINEND - 12, PF::WINEND);
        p.squash = 1.02;
        p.arm = 165 + 15 * wave(n - 35, 12) * fade;
    }
    return p;
}

BodyPose deadPose(int f) {
    BodyPose p;
    int n = f - PF::DEAD;
    if (n < 8) {  // the jolt
        p.squash = 1 + 0.08 * std::sin(n / 8.0 * std::numbers::pi);
        p.shake = 1.2 * wave(n, 3);
        p.arm = 60 * wave(n, 4);
        return p;
    }
    double t = smooth((n - 8) / 32.0);
    double settle = span(f, PF::DEAD + 40, PF::DEADEND);
    p.shake = 1.0 * wave(n, 3) * std::max(0.0, 1 - n / 55.0);
    p.lean = lerp(0, 10, t) + 2 * settle;
    p.squash = lerp(1, 0.9, t) - 0.02 * settle;
    p.arm = lerp(30, -4, t);
    p.headTurn = lerp(0, 18, t) + 4 * settle;
    p.headDrop = 2 * t;
    p.lift = -2 * settle;  // the body sags onto its wheels
    // Two last twitches, as the last sparks fly.
    for (int twitch : {PF::DEAD + 34, PF::DEAD + 50}) {
        int d = f - twitch;
        if (d >= 0 && d < 4) p.headTurn -= 6 * (1 - d / 4.0), p.arm += 10 * (1 - d / 4.0);
    }
    return p;
}

BodyPose pickupPose(int f) {
    BodyPose p;
    int n = f - PF::PICKUP;
    if (n < 7) {  // bend down and reach forward
        double t = smooth(n / 6.0);
        p.squash = lerp(1, 0.82, t);
        p.lean = 10 * t;
        p.arm = lerp(8, -70, t);
    } else if (n < 12) {  // take hold
        p.squash = 0.82;
        p.lean = 10;
        p.arm = -70 - 4 * (n - 6);
    } else if (n < 16) {  // stand and lift overhead
        double t = smooth((n - 11) / 4.0);
        p.squash = lerp(0.82, 1.06, t);
        p.lean = lerp(10, 0, t);
        p.arm = lerp(-90, -175, t);
    } else {  // settle back to standing
        double t = smooth((n - 15) / 4.0);
        p.squash = lerp(1.06, 1, t);
        p.arm = lerp(-175, 8, t);
    }
    return p;
}

BodyPose layingPose(int f) {
    BodyPose p;
    double w = wave(f - PF::LAYING, (PF::LAYINGEND - PF::LAYING) / 3.0);
    p.lift = -5;  // sunk down onto the chassis
    p.squash = 0.9 + 0.02 * w;
    p.arm = 0;
    p.headDrop = 2;
    p.headTurn = -8 + 2 * w;
    return p;
}

BodyPose bodyPose(int f) {
    f = std::clamp(f, 1, PF::FRAMES);
    if (f < PF::ROLLSTART) return idlePose(f);
    if (f < PF::JUMPSTART) return rollPose(f);
    if (f < PF::WIN) return jumpPose(f);
    if (f < PF::DEAD) return winPose(f);
    if (f < PF::PICKUP) return deadPose(f);
    if (f < PF::LAYING) return pickupPose(f);
    return layingPose(f);
}

Point turn(Point v, double degrees) {
    double r = degrees * std::numbers::pi / 180;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

Point bodyBottom(const BodyPose& p) { return {p.shake, BODYY - p.lift}; }

HeadPose headFor(const BodyPose& p) {
    Point b = bodyBottom(p);
    Point neck = turn({0, -BODYH * p.squash + NECKSINK + p.headDrop}, p.lean);
    return {b.x + neck.x, b.y + neck.y, p.lean + p.headTurn};
}

void body(int f, Parts& out) {
    BodyPose p = bodyPose(f);
    Point b = bodyBottom(p);
    for (double side : {-1.0, 1.0})
        add(out, "robot_wheel", side * WHEELX, WHEELY + p.wheelDrop, 1, 1, p.wheel + side * 40);
    add(out, "robot_chassis", 0, BODYY + 1 + p.wheelDrop * 0.5);
    add(out, "robot_body", b.x, b.y, 1, p.squash, p.lean);
    Point shoulder = turn({SHOULDERX, SHOULDERY * p.squash}, p.lean);
    add(out, "robot_arm", b.x + shoulder.x, b.y + shoulder.y, 1, 1, p.lean + p.arm);
}

void head(int f, Parts& out) {
    using H = PlayerHeadFrames;
    double open = 1, squint = 0, gaze = 0, bob = 0;
    if (f < H::BLINK) {
        gaze = 0.6 * wave(f - H::IDLE, H::IDLECHOICE - H::IDLE);
        bob = wave(f - H::IDLE, H::IDLECHOICE - H::IDLE, 0.2);
    } else if (f < H::SQUINT) {
        static constexpr double lids[] = {1, 0.55, 0.12, 0.1, 0.3, 0.7, 1, 1, 1, 1, 1};
        open = lids[std::clamp(f - H::BLINK, 0, 10)];
    } else {
        squint = smooth(span(f, H::SQUINT, H::SQUINT + 5));
        open = lerp(1, 0.42, squint);
    }
    add(out, "robot_antenna", -4, -21, 1, 1, -18 + 4 * bob);
    add(out, "robot_head");
    // Three-quarter view: the far eye is a little narrower and nearer the middle.
    double eyeY = -11.5 + 0.5 * squint;
    add(out, "robot_eye", -1 + gaze, eyeY, 0.85, open);
    add(out, "robot_eye", 8 + gaze, eyeY, 1, open);
    if (squint > 0) {
        add(out, "robot_brow", -1, -16.5 + squint, 0.9, 1, 15, squint);
        add(out, "robot_brow", 8, -16.5 + squint, 1, 1, -15, squint);
    }
}

}  // namespace

HeadPose playerHeadPose(int bodyFrame) { return headFor(bodyPose(bodyFrame)); }

namespace art {

void robotLooks(LookTable& t) {
    t.add("Player", body);
    t.add("PlayerHead", head);
}

}  // namespace art

}  // namespace halvo
