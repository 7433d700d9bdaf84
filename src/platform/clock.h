#pragma once
// Game time. The app advances the clock by exactly one tick (1000/30 ms) per frame;
// one-shot timers fire from it, so timing is the same in a window and in a replay.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace halvo {

class Clock;

// A pending one-shot timer. Dropping or cancelling it means it never fires.
class Timer {
public:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }
    void cancel();
    bool pending() const { return entry_ && !entry_->done; }

private:
    friend class Clock;
    struct Entry {
        int64_t dueTicksTimes1000 = 0;  // due when ticks*1000 reaches ms*30 past the start
        std::function<void()> fn;
        bool done = false;
    };
    std::shared_ptr<Entry> entry_;
};

class Clock {
public:
    static constexpr int TICKS_PER_SECOND = 30;

    int64_t ticks() const { return ticks_; }
    double milliseconds() const { return static_cast<double>(ticks_) * 1000.0 / TICKS_PER_SECOND; }

    // Fires `fn` once, `ms` milliseconds of game time from now.
    std::unique_ptr<Timer> startTimer(int64_t ms, std::function<void()> fn);

    // Advances one tick and fires every timer that has come due, in the order they were started.
    void tick();

private:
    int64_t ticks_ = 0;
    std::vector<std::shared_ptr<Timer::Entry>> timers_;
};

}  // namespace halvo
