/*
 * Builds a monster's clip with four hidden marker nodes for its collision points, and filters
 * animation requests so that asking again for the current label does not restart it.
 */
#include "sim/enemy.h"

#include <utility>

#include "assets/asset_library.h"
#include "assets/collision_points.h"

namespace halvo {

Enemy::Enemy() : Clip(AssetLibrary::timeline("Enemy")) {
    const std::pair<const char*, Point> points[] = {
        {"col_top", ENEMY_COL_TOP},
        {"col_right", ENEMY_COL_RIGHT},
        {"col_bottom", ENEMY_COL_BOTTOM},
        {"col_left", ENEMY_COL_LEFT},
    };
    for (const auto& [name, p] : points) {
        auto n = std::make_unique<Node>();
        n->name = name;
        n->x = p.x;
        n->y = p.y;
        n->visible = false;
        addChild(n.get());
        markers.push_back(std::move(n));
    }
    // The pointers follow the row order of the table above, so reordering its rows would swap the
    // sides.
    col_top = markers[0].get();
    col_right = markers[1].get();
    col_bottom = markers[2].get();
    col_left = markers[3].get();
}

void Enemy::init() { v = {0, 0}; }

void Enemy::playAnim(const std::string& label) {
    if (label == anim) return;
    if (anim == "idle" && label == "startIdle") return;
    anim = label;
    gotoAndPlay(label);
}

}  // namespace halvo
