#pragma once
// Which playback each mixer channel holds. The game keeps playback handles for a long time
// (a loop's handle outlives the loop), while the mixer reuses its channels at once; the
// table keeps a stale handle from reaching a later sound on the same channel, and a stopped
// playback from reporting that it finished.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/audio_backend.h"

namespace halvo {

class PlaybackTable {
public:
    explicit PlaybackTable(int mixerChannels);

    // A new live handle, not yet on a channel (its sound may still be in the making).
    Channel open();
    bool live(Channel h) const { return channels_.count(h) != 0; }
    // The mixer channel a live handle plays on, or -1.
    int channelOf(Channel h) const;
    // The handle on a mixer channel, or NO_CHANNEL.
    Channel holder(int mix) const;

    // The lowest channel in [first, last) that holds nothing, or -1. A channel whose sound
    // ended stays taken until `finished` hears of it, so the mixer's late notice of the old
    // sound can never be taken for the new one.
    int freeChannel(int first, int last) const;
    // Puts a live handle on a free channel.
    void assign(Channel h, int mix);

    // Forgets a handle (stopped, or never started). Returns the channel it held, now free,
    // or -1. From then on the handle is dead: it never reports finishing.
    int close(Channel h);

    // The mixer says channel `mix` finished playing handle `h`. Frees the channel if `h`
    // still holds it; returns whether `h` was live, i.e. whether to report the end.
    bool finished(int mix, Channel h);

private:
    std::vector<Channel> holders_;
    std::map<Channel, int> channels_;  // live handles and their channel (-1: none yet)
    Channel next_ = 1;
};

// The mixer's volume (0..128) for a volume of 0..1.
int mixerVolume(double volume);
// The mixer's left and right levels (0..255) for a pan from -1 (left) to 1 (right); the
// centre gives both sides full level, as an unpanned sound.
std::pair<uint8_t, uint8_t> mixerPanning(double pan);
// Where a playback is after `elapsedMs`, started at `startMs` into a sound `lengthMs` long:
// repeats wrap around, and without a known length it just runs on.
double playbackPositionMs(double startMs, double elapsedMs, double lengthMs);

}  // namespace halvo
