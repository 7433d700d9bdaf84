/*
 * Links handles and mixer channels in both directions, so either side can be looked up and checked
 * against the other. A handle is opened, may be assigned to a free channel, and ends through close
 * or through the mixer's notice in finished, whichever comes first. The free functions turn
 * volume, pan and time into the mixer's terms.
 */
#include "platform/playback_table.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace halvo {

PlaybackTable::PlaybackTable(int mixerChannels)
    : holders_(static_cast<std::size_t>(std::max(mixerChannels, 0)), NO_CHANNEL) {}

Channel PlaybackTable::open() {
    // The next handle is always picked ahead, so the one given out here is already known to be
    // unused.
    Channel h = next_;
    // Handles stay positive (negative means none); after a wrap, skip any still in use.
    do {
        next_ = next_ == INT_MAX ? 1 : next_ + 1;
    } while (channels_.count(next_));
    channels_[h] = -1;
    return h;
}

int PlaybackTable::channelOf(Channel h) const {
    auto it = channels_.find(h);
    return it == channels_.end() ? -1 : it->second;
}

Channel PlaybackTable::holder(int mix) const {
    if (mix < 0 || mix >= static_cast<int>(holders_.size())) return NO_CHANNEL;
    return holders_[mix];
}

int PlaybackTable::freeChannel(int first, int last) const {
    last = std::min(last, static_cast<int>(holders_.size()));
    for (int c = std::max(first, 0); c < last; ++c) {
        if (holders_[c] == NO_CHANNEL) return c;
    }
    return -1;
}

void PlaybackTable::assign(Channel h, int mix) {
    auto it = channels_.find(h);
    if (it == channels_.end() || mix < 0 || mix >= static_cast<int>(holders_.size()) ||
        holders_[mix] != NO_CHANNEL) {
        return;
    }
    // A handle that moves to another channel frees its old one, so it never holds two.
    if (it->second >= 0) holders_[it->second] = NO_CHANNEL;
    it->second = mix;
    holders_[mix] = h;
}

int PlaybackTable::close(Channel h) {
    auto it = channels_.find(h);
    if (it == channels_.end()) return -1;
    int mix = it->second;
    channels_.erase(it);
    if (mix >= 0 && holders_[mix] == h) {
        holders_[mix] = NO_CHANNEL;
        return mix;
    }
    return -1;
}

bool PlaybackTable::finished(int mix, Channel h) {
    // Outside the table holder gives NO_CHANNEL, so without the second test a notice with that
    // handle would index past the array. If handle 5 was closed and 6 now plays on channel 2,
    // finished(2, 5) leaves 6 alone and returns false.
    if (holder(mix) == h && h != NO_CHANNEL) holders_[mix] = NO_CHANNEL;
    auto it = channels_.find(h);
    if (it == channels_.end() || it->second != mix) return false;
    channels_.erase(it);
    return true;
}

int mixerVolume(double volume) {
    // Written as a negation so that NaN gives silence too.
    if (!(volume > 0)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0) * 128));
}

std::pair<uint8_t, uint8_t> mixerPanning(double pan) {
    if (!std::isfinite(pan)) pan = 0;
    pan = std::clamp(pan, -1.0, 1.0);
    auto level = [](double v) { return static_cast<uint8_t>(std::lround(v * 255)); };
    return {level(std::min(1.0, 1 - pan)), level(std::min(1.0, 1 + pan))};
}

double playbackPositionMs(double startMs, double elapsedMs, double lengthMs) {
    double p = std::max(startMs, 0.0) + std::max(elapsedMs, 0.0);
    // From 500 ms, 2700 ms into a 1000 ms sound gives 3200, which wraps to 200.
    if (lengthMs > 0 && p >= lengthMs) p = std::fmod(p, lengthMs);
    return p;
}

}  // namespace halvo
