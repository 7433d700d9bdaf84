#pragma once
// The one source of randomness the rules may use: uniform numbers in [0, 1).
// Seeded and platform-independent so that replays give the same trace everywhere.

#include <cstdint>

namespace halvo {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed) { state_ = seed; }

    // splitmix64: tiny, fast and identical on every compiler.
    uint64_t nextBits() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1) with 53 bits of precision.
    double next() { return static_cast<double>(nextBits() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_ = 1;
};

}  // namespace halvo
