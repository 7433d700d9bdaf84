#include "platform/clock.h"

#include <algorithm>

namespace halvo {

void Timer::cancel() {
    if (entry_) entry_->done = true;
    entry_.reset();
}

std::unique_ptr<Timer> Clock::startTimer(int64_t ms, std::function<void()> fn) {
    auto timer = std::make_unique<Timer>();
    auto entry = std::make_shared<Timer::Entry>();
    // Integer arithmetic: 66 ticks are exactly 2200 ms, with no rounding doubt.
    entry->dueTicksTimes1000 = ticks_ * 1000 + std::max<int64_t>(ms, 0) * TICKS_PER_SECOND;
    entry->fn = std::move(fn);
    timer->entry_ = entry;
    timers_.push_back(std::move(entry));
    return timer;
}

void Clock::tick() {
    ++ticks_;
    auto due = timers_;
    for (auto& e : due) {
        if (e->done || ticks_ * 1000 < e->dueTicksTimes1000) continue;
        e->done = true;
        auto fn = std::move(e->fn);
        fn();  // may destroy the Timer that owned the entry; we hold our own reference
    }
    std::erase_if(timers_, [](const auto& e) { return e->done; });
}

}  // namespace halvo
