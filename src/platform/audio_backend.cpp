/*
 * Stands in for real playback by logging starts and stops. play() hands out rising channel numbers
 * and lists what runs; stop() and finish() take a channel off that list. A stop is logged, while a
 * finish is reported through onComplete instead.
 */
#include "platform/audio_backend.h"

#include <algorithm>

namespace halvo {

bool RecordingAudio::load(const std::string& id) {
    if (std::find(missing.begin(), missing.end(), id) != missing.end()) return false;
    ++loads;
    return true;
}

Channel RecordingAudio::play(const std::string& id, double volume, double pan, int loops,
                             double startMs, bool music) {
    // A refused start uses up no channel number and leaves no log entry.
    if (refusePlay) return NO_CHANNEL;
    Channel ch = next_++;
    log.push_back({true, id, volume, pan, loops, startMs, music, ch});
    running_.push_back({ch, id});
    return ch;
}

void RecordingAudio::stop(Channel ch) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](auto& r) { return r.ch == ch; });
    if (it == running_.end()) return;
    log.push_back({false, it->id, 0, 0, 0, 0, false, ch});
    running_.erase(it);
}

double RecordingAudio::positionMs(Channel) const { return 0; }

void RecordingAudio::finish(Channel ch) {
    auto it = std::find_if(running_.begin(), running_.end(), [&](auto& r) { return r.ch == ch; });
    if (it == running_.end()) return;
    running_.erase(it);
    // The playback is already off the list, so the callback may start another, and finishing this
    // one twice reports once.
    if (onComplete) onComplete(ch);
}

std::vector<std::string> RecordingAudio::startedIds(bool music) const {
    std::vector<std::string> ids;
    for (const auto& e : log) {
        if (e.start && e.music == music) ids.push_back(e.id);
    }
    return ids;
}

}  // namespace halvo
