#pragma once
// The input controller: reads the play keys and the on-screen touch buttons. Its origin is
// the canvas's top-left corner.

#include <string>

#include "platform/node.h"
#include "platform/signal.h"

namespace halvo {

class DisplayRoot;
class HalvosEngine;
class Player;

class PlayerControl : public Node {
public:
    PlayerControl(DisplayRoot& root, HalvosEngine& engine, Player& player);
    void init(const std::string& stageKey);
    void destroy();
    bool destroyed = false;

private:
    DisplayRoot& root_;
    HalvosEngine& engine_;
    Player& player_;
    std::string stageKey_;
};

}  // namespace halvo
