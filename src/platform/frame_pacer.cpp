#include "platform/frame_pacer.h"

#include <algorithm>

namespace halvo {

FramePacer::FramePacer(uint64_t countsPerSecond, int framesPerSecond, uint64_t lead)
    : freq_(std::max<uint64_t>(countsPerSecond, 1)),
      fps_(static_cast<uint64_t>(std::max(framesPerSecond, 1))),
      lead_(std::min(lead, freq_ / fps_) * fps_) {}

int FramePacer::framesDue(uint64_t now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        owed_ = lead_;
        return 1;
    }
    // A counter that stepped back (it should not) counts as no time passing. Anything past
    // a second is beyond the catch-up anyway, and keeping it small keeps the product exact.
    uint64_t elapsed = now > last_ ? std::min(now - last_, freq_) : 0;
    last_ = now;
    owed_ += elapsed * fps_;
    uint64_t due = owed_ / freq_;
    if (due > MAXCATCHUP) {
        owed_ = lead_;
        return MAXCATCHUP;
    }
    owed_ -= due * freq_;
    return static_cast<int>(due);
}

uint64_t FramePacer::countsUntilNext(uint64_t now) const {
    if (!started_) return 0;
    uint64_t elapsed = now > last_ ? std::min(now - last_, freq_) : 0;
    uint64_t owed = owed_ + elapsed * fps_;
    if (owed >= freq_) return 0;
    // Round up so that waiting this long always makes the frame due.
    return (freq_ - owed + fps_ - 1) / fps_;
}

}  // namespace halvo
