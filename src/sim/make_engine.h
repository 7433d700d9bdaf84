#pragma once
// The one way a stage is started, shared by the game, the headless tool, the tests and the
// benchmarks: an engine made, attached, set up and built in the order it needs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "sim/engine.h"
#include "world/stage_description.h"

namespace halvo {

class Node;
class Platform;

struct EngineOptions {
    bool editor = false;
    std::string key = "1";  // the stage key: a stage number, or a name of the stage's source
    // When set, the platform's random source starts afresh from it before the stage is built.
    std::optional<uint64_t> seed;
    Point size{1024, 912};
    // Where the engine's origin lies in its parent: 24 units below the canvas's middle.
    Point position{512, 480};
    // See HalvosEngine::touchSpace.
    const Node* touchSpace = nullptr;
    // Called between the engine's set-up and its build: where the editor is attached, so that
    // it sees every piece added.
    std::function<void(HalvosEngine&)> beforeBuild;
};

// Makes an engine on `platform` as the topmost child of `parent`, then initialises it,
// switches on editor mode if asked, sizes, places and builds it. Its frame loop is not
// started yet (startEngine), so a caller can subscribe to it first.
std::unique_ptr<HalvosEngine> makeEngine(Platform& platform, Node& parent,
                                         const StageDescription& stage,
                                         const EngineOptions& options = {});

}  // namespace halvo
