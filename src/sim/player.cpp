/*
 * Builds the robot from a body clip, a separate head clip and six hidden marker nodes that hold
 * its collision points. Labels started through playAnim drive the body, and actions met on its
 * frames come back through frameAction to end a pickup or throw sparks and smoke. The head's place
 * depends on the body's current frame, so it is posed again whenever that frame changes.
 */
#include "sim/player.h"

#include "assets/asset_library.h"
#include "assets/collision_points.h"
#include "assets/frame_art.h"
#include "platform/platform.h"
#include "sim/engine.h"

namespace halvo {

namespace {
std::unique_ptr<Node> marker(const char* name, Point p) {
    auto n = std::make_unique<Node>();
    n->name = name;
    n->x = p.x;
    n->y = p.y;
    n->visible = false;
    return n;
}
}  // namespace

Player::Player() : Clip(AssetLibrary::timeline("Player")) {
    head = std::make_unique<Clip>(AssetLibrary::timeline("PlayerHead"));
    head->name = "head";
    addChild(head.get());
    const std::pair<const char*, Point> points[] = {
        {"col_bottom", COL_BOTTOM}, {"col_top", COL_TOP},       {"col_left1", COL_LEFT1},
        {"col_left2", COL_LEFT2},   {"col_right1", COL_RIGHT1}, {"col_right2", COL_RIGHT2},
    };
    // The order of `points` matters: the markers are picked out by index below.
    for (const auto& [name, p] : points) {
        markers.push_back(marker(name, p));
        addChild(markers.back().get());
    }
    col_bottom = markers[0].get();
    col_top = markers[1].get();
    col_left2 = markers[3].get();
    col_right2 = markers[5].get();
    leftPoints = {markers[2].get(), markers[3].get()};
    rightPoints = {markers[4].get(), markers[5].get()};
    poseHead();
}

namespace {
// Sparks and smoke start between the robot's feet and this share of its height above them.
constexpr double EFFECTHEIGHT = 0.7;
}  // namespace

void Player::frameAction(std::string_view action) {
    if (action == "pickupEnd") {
        // The pickup has played out: forget it, so that idle is taken again.
        anim.clear();
        // Works only because `anim` was just cleared: playAnim refuses idle while it holds
        // "pickup".
        playAnim("idle");
    } else if (action == "spark") {
        throwEffect(true);
    } else if (action == "smoke") {
        throwEffect(false);
    }
}

void Player::throwEffect(bool spark) {
    if (!engine) return;
    HalvosEngine& e = *engine;
    const Layer& layer = y < 0 ? *e.effectsLayerTop : *e.effectsLayerBottom;
    // Effects lie in layer coordinates, so the layer's offset comes off: a robot at 100 over a
    // layer at -64 gives 164.
    double ex = x - layer.x;
    // With a draw of 0.5 and a height of 80 the effect starts 28 units above the robot's origin.
    double ey = y - e.platform.random.next() * EFFECTHEIGHT * drawnHeight();
    if (spark) e.createSpark(ex, ey);
    else e.createSmoke(ex, ey);
}

double Player::drawnHeight() const {
    std::vector<SpritePart> parts;
    frameArt(className(), currentFrame(), "", parts);
    Rect drawn = partsBounds(parts);
    frameArt(head->className(), head->currentFrame(), "", parts);
    Rect face = partsBounds(parts);
    // The head's bounds are brought into the body's coordinates before the two are joined; the
    // robot's own transform is applied to the whole at the end.
    if (!face.empty()) drawn = drawn.united(head->localTransform().applyBounds(face));
    if (drawn.empty()) return 0;
    return localTransform().applyBounds(drawn).height;
}

void Player::advanceFrame() {
    Clip::advanceFrame();
    poseHead();
}

void Player::poseHead() {
    HeadPose pose = playerHeadPose(currentFrame());
    head->x = pose.x;
    head->y = pose.y;
    head->rotation = pose.rotation;
}

void Player::init() {
    v = oldv = {0, 0};
    mouseEnabled = mouseChildren = false;
}

void Player::playAnim(const std::string& label) {
    if (label == anim) return;
    // A pickup plays to its end before idle may follow, while any other label cuts it short.
    if (label == "idle" && anim == "pickup") return;
    anim = label;
    if (label == "rollstart" || label == "jumpstart") head->gotoAndPlay("squint");
    else if (label == "idle") head->gotoAndPlay("idle");
    gotoAndPlay(label);
    // The jump to a new label changes the frame at once, so without this the head would keep the
    // old pose until the next advanceFrame.
    poseHead();
}

}  // namespace halvo
