#include "platform/platform.h"

#include <iostream>

namespace halvo {

Platform::Platform() : Platform(std::make_unique<RecordingAudio>()) {}

Platform::Platform(std::unique_ptr<AudioBackend> a, uint64_t seed)
    : random(seed), audio(std::move(a)), http(std::make_unique<OfflineHttp>()), debug(&std::cerr) {}

void Platform::runFrame() {
    http->poll();
    releaseDeferred();
    clock.tick();
    root.advanceTree();
    root.frameTick.emit();
    releaseDeferred();
    // What lies under a pointer that stands still changes too: a panel opens, a button hides.
    root.pointer.light(root);
}

void Platform::log(const std::string& line) const {
    if (debug) *debug << line << '\n' << std::flush;
}

}  // namespace halvo
