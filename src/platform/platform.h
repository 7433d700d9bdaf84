#pragma once
// Everything the game needs from its platform, in one place: the display root, game time,
// randomness, audio, the network, where the local stores live, and the debug console.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_backend.h"
#include "platform/clock.h"
#include "platform/display_root.h"
#include "platform/http.h"
#include "platform/random.h"
#include "platform/window_control.h"

namespace halvo {

class Platform {
public:
    // A headless platform: recording audio, seed 1, debug lines to standard error.
    Platform();
    explicit Platform(std::unique_ptr<AudioBackend> audio, uint64_t seed = 1);

    DisplayRoot root;
    Clock clock;
    Random random;
    std::unique_ptr<AudioBackend> audio;
    // HTTP for the stage server; offline unless the backend brings a network.
    std::unique_ptr<HttpClient> http;
    std::string dataDir;  // where the local stores live
    // The window, for fullscreen; the backend points it at its own while that is open.
    WindowControl* window = &headlessWindow_;
    void resetWindow() { window = &headlessWindow_; }
    std::ostream* debug;  // the debug console

    // One frame: the replies that came are handed over, timers come due, clips advance, then
    // the frame tick is dispatched.
    void runFrame();

    // Keeps an object alive until the event being dispatched has finished: a handler may drop
    // the object it belongs to. The backend calls releaseDeferred after every event.
    template <typename T>
    void defer(std::unique_ptr<T> object) {
        if (object) deferred_.push_back(std::shared_ptr<T>(std::move(object)));
    }
    void releaseDeferred() { deferred_.clear(); }
    std::size_t deferredCount() const { return deferred_.size(); }

    // A line on the debug console.
    void log(const std::string& line) const;

private:
    std::vector<std::shared_ptr<void>> deferred_;
    HeadlessWindow headlessWindow_;
};

}  // namespace halvo
