// The looks: every sprite they name exists and is used, the placement arithmetic holds, the
// pieces stay in their cells, the robot and the monster are drawn on their collision points,
// and moving looks change from frame to frame.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "assets/art_kit.h"
#include "assets/asset_library.h"
#include "assets/authored_layout.h"
#include "assets/collision_points.h"
#include "assets/frame_art.h"
#include "assets/sprites.h"

namespace halvo {
namespace {

// The parts one frame of a class draws, in a fresh list, so frames can be compared with each
// other. A class without art gives an empty list.
std::vector<SpritePart> look(std::string_view cls, int frame) {
    std::vector<SpritePart> parts;
    frameArt(cls, frame, "", parts);
    return parts;
}

// The box around all parts that use this sprite taken together, so a sprite drawn twice in a frame
// gives one box spanning both.
Rect boundsOf(const std::vector<SpritePart>& parts, std::string_view sprite) {
    std::vector<SpritePart> only;
    for (const auto& p : parts)
        if (p.sprite == sprite) only.push_back(p);
    return partsBounds(only);
}

// Compares exactly and in order: the same parts listed in another order count as a different look,
// and so does the smallest change of position.
bool sameParts(const std::vector<SpritePart>& a, const std::vector<SpritePart>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto &p = a[i], &q = b[i];
        if (p.sprite != q.sprite || p.x != q.x || p.y != q.y || p.scaleX != q.scaleX ||
            p.scaleY != q.scaleY || p.rotation != q.rotation || p.alpha != q.alpha || p.tint != q.tint)
            return false;
    }
    return true;
}

// Every class that the game makes by name, with the frame count its clip needs at least.
const std::vector<std::string> GAMECLASSES = {
    "BuildingBlock", "Gate", "Switch", "Wire", "Battery", "Tazer", "Key", "BouncyBlock", "Player",
    "PlayerHead", "Enemy", "Spark", "Smoke", "lavaDrop", "particle", "btn_moveLeft", "btn_moveRight",
    "btn_jumpLeft", "btn_jumpRight", "btn_carry", "tipLeft", "tipRight", "tipJumpLeft", "tipJumpRight",
    "tipPickup", "EditorWindow", "addBlock", "addTube", "addElecDoor", "addRedDoor", "addBlueDoor",
    "addGreenDoor", "addLava", "addWire", "addBattery", "addSwitch", "addBouncyBlock", "addTazer",
    "addRedKey", "addBlueKey", "addGreenKey", "addMonster", "selector", "topBar", "btnRestart",
    "btnPlay", "btnTrace", "modMove", "modScale", "modRemove", "xMark", "StageSelectBox", "btn_music",
    "btn_sound", "ResetBtn", "CreditsBtn", "EditorBtn", "StagesButton", "btnUpgrade", "BgBox", "Cover"};

TEST(FrameArt, EveryClassTheGameMakesHasATimelineAndArt) {
    for (const std::string& cls : GAMECLASSES) {
        EXPECT_TRUE(AssetLibrary::has(cls)) << cls;
        EXPECT_TRUE(hasFrameArt(cls)) << cls;
        EXPECT_FALSE(AssetLibrary::timeline(cls).bounds.empty()) << cls;
    }
    // The other direction: a class that has art needs a timeline too, even if the list above does
    // not name it.
    for (std::string_view cls : frameArtClasses()) EXPECT_TRUE(AssetLibrary::has(cls)) << cls;
}

TEST(FrameArt, EverySpriteALookNamesExistsAndEverySpriteIsUsed) {
    // Filled from every frame of every class with art, then held against the sprite table below.
    // It keeps views, not copies, so it relies on sprite names outliving the part list that each
    // look() returns.
    std::set<std::string_view> used;
    for (std::string_view cls : frameArtClasses()) {
        const Timeline& t = AssetLibrary::timeline(cls);
        // Frames are numbered from 1, so frameCount is itself a frame and the loop includes it.
        for (int f = 1; f <= t.frameCount; ++f) {
            for (const SpritePart& p : look(cls, f)) {
                EXPECT_NE(findSprite(p.sprite), nullptr) << cls << " frame " << f << ": " << p.sprite;
                used.insert(p.sprite);
            }
        }
    }
    std::set<std::string_view> names;
    for (const SpriteDef& d : spriteDefs()) {
        // insert() reports false in `second` when the name is already in the set, which is how a
        // sprite defined twice shows up.
        EXPECT_TRUE(names.insert(d.name).second) << "twice: " << d.name;
        EXPECT_TRUE(used.count(d.name)) << "unused: " << d.name;
        // Whole atlas pixels, so that a sprite's box and its atlas rectangle agree exactly.
        for (double v : {d.width, d.height}) {
            EXPECT_GT(v, 0) << d.name;
            // At a scale of 2, for example, a width of 24.5 would give 49 pixels and pass, while
            // 24.3 would give 48.6 and fail.
            EXPECT_EQ(v * ATLASSCALE, std::round(v * ATLASSCALE)) << d.name;
        }
    }
    EXPECT_EQ(findSprite("no such sprite"), nullptr);
    EXPECT_TRUE(look("NoSuchClass", 1).empty());
}

TEST(FrameArt, PlacingALookMovesEveryPartRigidly) {
    // A look placed inside another must draw exactly where the outer move puts each part.
    const SpriteDef& def = *findSprite("robot_arm");
    // Between them the two parts have uneven scales, a flipped axis and turns in both directions,
    // so a mistake in combining any of these with the outer move shows.
    const art::Parts src = {{"robot_arm", 3, -2, 1.5, 0.5, 30}, {"robot_arm", -4, 5, -1, 1, -70}};
    struct Move {
        double x, y, scale, rotation;
        bool mirror;
    };
    // From no move at all, through scaling, a quarter turn and a mirror on their own, to mirror,
    // scale and turn together.
    for (Move m : {Move{0, 0, 1, 0, false}, {10, -7, 0.5, 0, false}, {2, 3, 2, 90, false},
                   {-5, 1, 1, 0, true}, {4, 4, 0.8, -135, true}}) {
        art::Parts placed;
        art::place(placed, src, m.x, m.y, m.scale, m.rotation, m.mirror);
        ASSERT_EQ(placed.size(), src.size());
        double r = m.rotation * std::numbers::pi / 180, s = m.scale, k = m.mirror ? -1 : 1;
        // The mirror factor k stands in the first column only, so x is flipped before the scale
        // and turn apply. For the move (-5, 1) with scale 1, no turn and a mirror, the point (3,
        // -2) goes to (-3 - 5, -2 + 1) = (-8, -1).
        Affine outer{std::cos(r) * s * k, std::sin(r) * s * k, -std::sin(r) * s, std::cos(r) * s, m.x, m.y};
        for (std::size_t i = 0; i < src.size(); ++i) {
            Affine want = outer * partTransform(src[i], def), got = partTransform(placed[i], def);
            // Three corners that are not in line fix an affine map completely, so the fourth needs
            // no check. Comparing points rather than fields matters because different fields can
            // draw the same thing: flipping both axes equals a half turn.
            for (Point corner : {Point{0, 0}, Point{def.width, 0}, Point{0, def.height}}) {
                Point a = want.apply(corner), b = got.apply(corner);
                EXPECT_NEAR(a.x, b.x, 1e-9);
                EXPECT_NEAR(a.y, b.y, 1e-9);
            }
        }
    }
}

TEST(FrameArt, PanelsCoverExactlyTheirRectangle) {
    struct Case {
        double x, y, w, h;
    };
    // Covers corners left of and above the origin as well as a small panel away from it; the
    // tolerance only absorbs rounding.
    for (Case c : {Case{-260, -150, 520, 300}, {-202, 0, 404, 168}, {10, 20, 48, 48}}) {
        art::Parts parts;
        art::ninePatch(parts, c.x, c.y, c.w, c.h);
        Rect b = partsBounds(parts);
        EXPECT_NEAR(b.x, c.x, 1e-9);
        EXPECT_NEAR(b.y, c.y, 1e-9);
        EXPECT_NEAR(b.width, c.w, 1e-9);
        EXPECT_NEAR(b.height, c.h, 1e-9);
    }
}

TEST(FrameArt, CellPiecesStayInsideTheirCell) {
    // The backdrop, the editor and the rules all take these pieces as exactly one cell.
    for (const char* cls : {"BuildingBlock", "Switch", "Wire", "Battery", "Tazer", "Key", "Gate"}) {
        const Timeline& t = AssetLibrary::timeline(cls);
        EXPECT_EQ(t.bounds.x, 0) << cls;
        EXPECT_EQ(t.bounds.y, 0) << cls;
        EXPECT_EQ(t.bounds.width, 40) << cls;
        EXPECT_EQ(t.bounds.height, 40) << cls;
        for (int f = 1; f <= t.frameCount; ++f) {
            Rect b = partsBounds(look(cls, f));
            // A frame that draws nothing has no box to hold against the cell. The "invis" frame,
            // checked after the loop, is one.
            if (b.empty()) continue;
            EXPECT_GE(b.x, -1e-9) << cls << " " << f;
            EXPECT_GE(b.y, -1e-9) << cls << " " << f;
            EXPECT_LE(b.right(), 40 + 1e-9) << cls << " " << f;
            EXPECT_LE(b.bottom(), 40 + 1e-9) << cls << " " << f;
        }
    }
    EXPECT_TRUE(look("BuildingBlock", AssetLibrary::timeline("BuildingBlock").frameOf("invis")).empty());
}

TEST(FrameArt, TheBackgroundAndCoverFillTheCanvasAndNoMore) {
    for (const char* cls : {"BgBox", "Cover"}) {
        Rect b = AssetLibrary::timeline(cls).bounds;
        EXPECT_NEAR(b.x, 0, 1e-9) << cls;
        EXPECT_NEAR(b.y, 0, 1e-9) << cls;
        EXPECT_NEAR(b.width, 1024, 1e-9) << cls;
        EXPECT_NEAR(b.height, 912, 1e-9) << cls;
    }
}

TEST(FrameArt, RobotIsDrawnOnItsCollisionPoints) {
    const Timeline& t = AssetLibrary::timeline("Player");
    // Standing and rolling looks: wheels on the floor line, body and head between the sides.
    for (const char* label : {"idle", "roll", "pickup"}) {
        // Twenty frames is as many as "pickup" has: it runs from 253 to 272, and "laying" starts
        // at 273.
        for (int f = t.frameOf(label); f < t.frameOf(label) + 20; ++f) {
            for (const SpritePart& p : look("Player", f)) {
                if (p.sprite != "robot_wheel") continue;
                // The part's position is taken as the wheel's centre, so adding the radius gives
                // its lowest point. The box of a turned sprite would not do: a square turned by 45
                // degrees is about 1.41 times as wide, and would seem to sink into the floor.
                double r = findSprite("robot_wheel")->width / 2;  // wheels turn: take them as round
                EXPECT_NEAR(p.y + r, COL_BOTTOM.y, 0.5) << f;
                EXPECT_GE(p.x - r, COL_LEFT1.x - 0.5) << f;
                EXPECT_LE(p.x + r, COL_RIGHT1.x + 0.5) << f;
            }
        }
    }
    // The frames before "rollstart", 1 to 32, are the standing ones, where the body has to fit
    // between the low side points.
    for (int f = 1; f < t.frameOf("rollstart"); ++f) {
        Rect b = boundsOf(look("Player", f), "robot_body");
        EXPECT_GE(b.x, COL_LEFT1.x - 0.5) << f;
        EXPECT_LE(b.right(), COL_RIGHT1.x + 0.5) << f;
        // The head's shell tops out just under the head point.
        HeadPose h = playerHeadPose(f);
        // The head is a class of its own with its own origin, so its shell is measured there and
        // then shifted by the pose that the body's frame gives it.
        Rect shell = boundsOf(look("PlayerHead", 1), "robot_head");
        // y grows downwards, so these two lines let the shell start level with the head point or
        // up to 4 below it, never above.
        EXPECT_GE(h.y + shell.y, COL_TOP.y) << f;
        EXPECT_LE(h.y + shell.y, COL_TOP.y + 4) << f;
        EXPECT_NEAR(h.x + shell.x, COL_LEFT2.x, 0.6) << f;
        EXPECT_NEAR(h.x + shell.right(), COL_RIGHT2.x, 0.6) << f;
    }
}

TEST(FrameArt, RobotHeadNeverLeavesItsBody) {
    const SpriteDef& def = *findSprite("robot_body");
    // All 366 frames of the robot's timeline, since the head is placed by playerHeadPose() apart
    // from the body and could drift from it in any of them.
    for (int f = 1; f <= 366; ++f) {
        for (const SpritePart& p : look("Player", f)) {
            if (p.sprite != "robot_body") continue;
            // The middle of the body sprite's top edge, carried through the part's own transform,
            // so that it follows the body when it leans or falls.
            Point top = partTransform(p, def).apply({def.width / 2, 0});
            HeadPose h = playerHeadPose(f);
            EXPECT_LT(std::hypot(h.x - top.x, h.y - top.y), 6) << f;
        }
    }
    // Ties the pose at frame 1 to the head's constant resting place.
    HeadPose rest = playerHeadPose(1);
    EXPECT_NEAR(rest.x, PLAYERHEADX, 0.5);
    EXPECT_NEAR(rest.y, PLAYERHEADY, 0.5);
}

TEST(FrameArt, MonsterIsDrawnOnItsCollisionPoints) {
    // The monster's idle round: frame 51 sends it back to 1, and crawling starts at 52.
    for (int f = 1; f <= 50; ++f) {
        Rect body = boundsOf(look("Enemy", f), "monster_body");
        EXPECT_NEAR(body.y, ENEMY_COL_TOP.y, 2) << f;
        EXPECT_NEAR(body.x, ENEMY_COL_LEFT.x, 1.5) << f;
        EXPECT_NEAR(body.right(), ENEMY_COL_RIGHT.x, 1.5) << f;
        EXPECT_LE(body.bottom(), ENEMY_COL_BOTTOM.y) << f;
        // With the line before, the body must end within 4 above the bottom point and not below
        // it.
        EXPECT_GT(body.bottom(), ENEMY_COL_BOTTOM.y - 4) << f;
    }
}

TEST(FrameArt, MovingLooksChangeEveryFrame) {
    struct Case {
        const char* cls;
        int first, last;
    };
    // Each range ends at the last frame compared, so {"PlayerHead", 21, 27} checks six
    // neighbouring pairs, 21 with 22 up to 26 with 27. The jump from a cycle's end back to its
    // start is not compared.
    for (Case c : {Case{"Player", 1, 31}, {"Player", 33, 72}, {"Player", 74, 102}, {"Player", 253, 271},
                   {"Enemy", 52, 87}, {"BouncyBlock", 1, 9}, {"BuildingBlock", 31, 42},
                   {"BuildingBlock", 10, 18}, {"PlayerHead", 21, 27}}) {
        for (int f = c.first; f < c.last; ++f)
            EXPECT_FALSE(sameParts(look(c.cls, f), look(c.cls, f + 1))) << c.cls << " " << f;
    }
}

TEST(AuthoredLayout, ChildrenAreKnownClassesAndThePointsMatchTheirConstants) {
    for (std::string_view parent : frameArtClasses()) {
        for (const AuthoredChild& c : authoredChildren(parent)) {
            // An empty class name means the child has no look to find. The name is dereferenced
            // here, so it must never be null.
            if (*c.className) {
                EXPECT_TRUE(hasFrameArt(c.className)) << parent << "." << c.name;
            }
        }
    }
    struct Marker {
        const char* parent;
        const char* name;
        Point at;
    };
    for (Marker m : {Marker{"Player", "col_bottom", COL_BOTTOM}, {"Player", "col_top", COL_TOP},
                     {"Player", "col_left1", COL_LEFT1}, {"Player", "col_left2", COL_LEFT2},
                     {"Player", "col_right1", COL_RIGHT1}, {"Player", "col_right2", COL_RIGHT2},
                     {"Enemy", "col_bottom", ENEMY_COL_BOTTOM}, {"Enemy", "col_top", ENEMY_COL_TOP},
                     {"Enemy", "col_left", ENEMY_COL_LEFT}, {"Enemy", "col_right", ENEMY_COL_RIGHT}}) {
        // Without the count, a marker missing from the layout would pass, as the loop would
        // compare nothing; it also catches a name placed twice.
        int found = 0;
        for (const AuthoredChild& c : authoredChildren(m.parent)) {
            if (std::string_view(c.name) != m.name) continue;
            ++found;
            // Compared exactly, so the layout has to hold the very values of the constants, not
            // rounded ones.
            EXPECT_EQ(c.x, m.at.x) << m.parent << "." << m.name;
            EXPECT_EQ(c.y, m.at.y) << m.parent << "." << m.name;
        }
        EXPECT_EQ(found, 1) << m.parent << "." << m.name;
    }
    // The palette's items, found by their "add" prefix, are exactly the sixteen placeable types.
    std::set<std::string> types;
    // Dropping the three letters of the prefix leaves the type, so "addRedDoor" gives "RedDoor". A
    // new palette item with this prefix has to be added to the expected set; the order of items
    // does not matter.
    for (const AuthoredChild& c : authoredChildren("EditorWindow"))
        if (std::string_view(c.name).starts_with("add")) types.insert(std::string(c.name).substr(3));
    EXPECT_EQ(types, (std::set<std::string>{"Block", "Tube", "ElecDoor", "RedDoor", "BlueDoor", "GreenDoor",
                                            "Lava", "Wire", "Battery", "Switch", "BouncyBlock", "Tazer",
                                            "RedKey", "BlueKey", "GreenKey", "Monster"}));
}

}  // namespace
}  // namespace halvo
