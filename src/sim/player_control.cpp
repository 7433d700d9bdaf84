#include "sim/player_control.h"

namespace halvo {

PlayerControl::PlayerControl(DisplayRoot& root, HalvosEngine& engine, Player& player)
    : root_(root), engine_(engine), player_(player) {}

void PlayerControl::init(const std::string& stageKey) { stageKey_ = stageKey; }

void PlayerControl::destroy() { destroyed = true; }

}  // namespace halvo
