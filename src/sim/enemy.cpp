#include "sim/enemy.h"

#include "assets/asset_library.h"

namespace halvo {

Enemy::Enemy() : Clip(AssetLibrary::timeline("Enemy")) {}

void Enemy::init() {}

}  // namespace halvo
