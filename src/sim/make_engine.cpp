/*
 * Makes an engine and runs its set-up calls in a fixed order, with the build last.
 */
#include "sim/make_engine.h"

#include "platform/platform.h"

namespace halvo {

std::unique_ptr<HalvosEngine> makeEngine(Platform& platform, Node& parent,
                                         const StageDescription& stage,
                                         const EngineOptions& options) {
    if (options.seed) platform.random.reseed(*options.seed);
    auto engine = std::make_unique<HalvosEngine>(platform);
    engine->touchSpace = options.touchSpace;
    // The parent is handed a plain pointer; the returned unique_ptr is what owns the engine.
    parent.addChild(engine.get());
    engine->init();
    if (options.editor) engine->initEditor();
    engine->setSize(options.size);
    engine->x = options.position.x;
    engine->y = options.position.y;
    // Runs after sizing and placing, so the callback finds both already set.
    if (options.beforeBuild) options.beforeBuild(*engine);
    engine->buildFromXML(stage, options.key);
    return engine;
}

}  // namespace halvo
