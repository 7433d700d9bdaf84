#include "sim/player.h"

#include "assets/asset_library.h"

namespace halvo {

Player::Player() : Clip(AssetLibrary::timeline("Player")) {}

void Player::init() {}

}  // namespace halvo
