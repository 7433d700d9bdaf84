#pragma once
// Signals with RAII connections: a subscription ends when its Connection dies.
// A handler connected during a dispatch does not see that dispatch; one disconnected
// during it is not called afterwards.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace halvo {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& o) noexcept : alive_(std::move(o.alive_)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            alive_ = std::move(o.alive_);
        }
        return *this;
    }
    ~Connection() { disconnect(); }

    void disconnect() {
        if (alive_) *alive_ = false;
        alive_.reset();
    }
    bool connected() const { return alive_ && *alive_; }

private:
    std::shared_ptr<bool> alive_;
};

template <typename... Args>
class Signal {
public:
    [[nodiscard]] Connection connect(std::function<void(Args...)> fn) {
        auto alive = std::make_shared<bool>(true);
        slots_.push_back({alive, std::move(fn)});
        return Connection(alive);
    }

    void emit(Args... args) {
        // Work on a snapshot so handlers may connect or disconnect freely.
        auto snapshot = slots_;
        for (auto& s : snapshot) {
            if (*s.alive) s.fn(args...);
        }
        prune();
    }

    // Dispatch that stops as soon as `stopped()` says so (key events whose propagation is stopped).
    template <typename Stop>
    void emitUntil(Stop stopped, Args... args) {
        auto snapshot = slots_;
        for (auto& s : snapshot) {
            if (stopped()) break;
            if (*s.alive) s.fn(args...);
        }
        prune();
    }

    std::size_t size() const {
        std::size_t n = 0;
        for (auto& s : slots_) n += *s.alive ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::shared_ptr<bool> alive;
        std::function<void(Args...)> fn;
    };
    void prune() {
        std::erase_if(slots_, [](const Slot& s) { return !*s.alive; });
    }
    std::vector<Slot> slots_;
};

}  // namespace halvo
