// What the movement, win and monster rules need of the collision points.

#include "assets/collision_points.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvo {
namespace {

// A standing body sinks this far into its floor each frame before it is put back on it.
constexpr double SINK = 3.6;
constexpr double CELL = 40, GATE = 80;

TEST(CollisionPoints, RobotFeetStayInTheFloorAndTheSidesClearIt) {
    EXPECT_LE(COL_BOTTOM.y, 0);
    EXPECT_GE(COL_BOTTOM.y, -SINK);
    for (Point side : {COL_LEFT1, COL_LEFT2, COL_RIGHT1, COL_RIGHT2}) {
        EXPECT_LT(side.y, -SINK);  // more than the sink above the origin
        EXPECT_GT(side.y, COL_TOP.y);  // within the body
    }
    EXPECT_LT(COL_LEFT1.x, 0);
    EXPECT_LT(COL_LEFT2.x, 0);
    EXPECT_GT(COL_RIGHT1.x, 0);
    EXPECT_GT(COL_RIGHT2.x, 0);
    // The low side points meet a one-cell step: the robot is stopped by it, not lifted into it.
    EXPECT_GT(COL_LEFT1.y, -CELL);
    EXPECT_GT(COL_RIGHT1.y, -CELL);
}

TEST(CollisionPoints, RobotFitsTheGateStandingOnItsFloor) {
    EXPECT_GT(COL_TOP.y, -GATE);
    EXPECT_LT(std::abs(COL_RIGHT2.x - COL_LEFT2.x), GATE);
    // Standing with its feet on the gate's bottom edge and centred, all four win points lie in
    // the gate's rectangle (edges count as inside).
    const double gateX = 0, gateY = 0, feetY = gateY + GATE, x = gateX + GATE / 2;
    for (Point p : {COL_BOTTOM, COL_TOP, COL_RIGHT2, COL_LEFT2}) {
        double px = x + p.x, py = feetY + p.y;
        EXPECT_TRUE(px >= gateX && px <= gateX + GATE && py >= gateY && py <= gateY + GATE);
    }
}

TEST(CollisionPoints, MonsterStandsOnItsFloorWithSidesAboveIt) {
    EXPECT_LE(ENEMY_COL_BOTTOM.y, 0);
    EXPECT_GE(ENEMY_COL_BOTTOM.y, -SINK);
    EXPECT_LT(ENEMY_COL_TOP.y, ENEMY_COL_BOTTOM.y);
    for (Point side : {ENEMY_COL_LEFT, ENEMY_COL_RIGHT}) {
        EXPECT_LT(side.y, ENEMY_COL_BOTTOM.y - SINK);
        EXPECT_GT(side.y, -CELL);  // a one-cell wall stops it, so it hops
    }
    EXPECT_LT(ENEMY_COL_LEFT.x, 0);
    EXPECT_GT(ENEMY_COL_RIGHT.x, 0);
    // Its middle, which the attack test takes 13 above its origin, is the middle of its body.
    EXPECT_NEAR((ENEMY_COL_TOP.y + ENEMY_COL_BOTTOM.y) / 2, -13, 1);
}

}  // namespace
}  // namespace halvo
