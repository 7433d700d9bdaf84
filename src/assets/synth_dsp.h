#pragma once
// Small DSP toolkit shared by the cue and music synthesizers. Everything here is plain
// IEEE arithmetic (no libm transcendental calls, no library distributions), so a sound
// comes out bit-identical on every compiler and platform built with -ffp-contract=off.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "assets/sound_synth.h"

namespace halvo::synth {

constexpr int kSampleRate = 44100;
constexpr double kDt = 1.0 / kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

// splitmix64: tiny, fast and identical everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-1, 1).
    float bipolar() {
        return float(int32_t(uint32_t(next() >> 40)) - (1 << 23)) * (1.0f / float(1 << 23));
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    uint64_t state_;
};

// sin(2*pi*turns), accurate to ~1e-11; used for tables and filter design.
double sinTurns(double turns);
inline double cosTurns(double turns) { return sinTurns(turns + 0.25); }
// 2^x to ~1e-10 relative.
double exp2d(double x);
inline double expd(double x) { return exp2d(x * 1.4426950408889634); }
inline double midiToHz(double midi) { return 440.0 * exp2d((midi - 69.0) * (1.0 / 12.0)); }
inline double dbToGain(double db) { return exp2d(db * (3.321928094887362 / 20.0)); }
// Per-sample multiplier of an exponential decay with time constant tau seconds.
inline double decayPerSample(double tau) { return expd(-kDt / tau); }
// Frequency ratio of a small pitch offset in semitones (|st| <= ~2), cheap enough per sample.
inline double smallBend(double st) {
    const double x = st * (0.6931471805599453 / 12.0);
    return 1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0)));
}
// Fractional part, also for negative values.
inline double wrap01(double x) {
    double f = x - double(int64_t(x));
    return f < 0.0 ? f + 1.0 : f;
}

// A smooth saturator (Pade tanh), exactly +-1 beyond +-3.
inline float softClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Band-limited single-cycle waveforms, read with linear interpolation.
enum class Wave { Sine, Triangle, SoftSaw, BassSaw, SoftSquare, Hollow, Tine, Count };
struct Wavetable {
    static constexpr int kBits = 11;
    static constexpr int kSize = 1 << kBits;
    float v[kSize + 1];
    // Reads at a 32-bit fixed-point phase (a full turn is 2^32).
    float at(uint32_t phase) const {
        constexpr int kFracBits = 32 - kBits;
        const uint32_t i = phase >> kFracBits;
        const float f = float(int32_t(phase & ((1u << kFracBits) - 1))) * (1.0f / float(1u << kFracBits));
        return v[i] + f * (v[i + 1] - v[i]);
    }
};
const Wavetable& wavetable(Wave wave);

// Turns (cycles) to 32-bit fixed-point phase; negative values wrap around as they should.
inline uint32_t toPhase(double turns) { return uint32_t(int64_t(turns * 4294967296.0)); }

// Phase accumulator over a wavetable. The phase is fixed-point so it wraps by itself and
// costs no branch; increments are in turns per sample.
struct Osc {
    explicit Osc(Wave wave, double startPhase = 0.0) : table(&wavetable(wave)), phase(toPhase(startPhase)) {}
    float next(double inc) { return step(toPhase(inc)); }
    float step(uint32_t inc) {
        const float v = table->at(phase);
        phase += inc;
        return v;
    }
    // Reads at phase + offset turns (phase modulation) and then advances.
    float nextPm(double inc, double offset) { return stepPm(toPhase(inc), offset); }
    float stepPm(uint32_t inc, double offset) {
        const float v = table->at(phase + toPhase(offset));
        phase += inc;
        return v;
    }
    const Wavetable* table;
    uint32_t phase;
};

// A fixed-frequency sine made by complex rotation: very cheap, and over a whole loop its
// phase drifts by far less than a sample, so k cycles per loop join exactly.
struct Rotor {
    explicit Rotor(double cyclesPerSample, double startPhase = 0.0)
        : c(cosTurns(startPhase)), s(sinTurns(startPhase)), cw(cosTurns(cyclesPerSample)),
          sw(sinTurns(cyclesPerSample)) {}
    double next() {
        const double out = s;
        const double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
        return out;
    }
    double c, s, cw, sw;
};

// One-pole smoother: low-pass out of lp(), the complementary high-pass out of hp().
struct OnePole {
    OnePole() = default;
    explicit OnePole(double hz, double rate = kSampleRate) { setCutoff(hz, rate); }
    void setCutoff(double hz, double rate = kSampleRate) { a = float(1.0 - expd(-kTwoPi * hz / rate)); }
    float lp(float x) {
        z += a * (x - z);
        return z;
    }
    float hp(float x) { return x - lp(x); }
    float a = 1.0f;
    float z = 0.0f;
};

// Trapezoidal state-variable filter: stable under fast cutoff sweeps.
struct Svf {
    Svf() = default;
    Svf(double hz, double q, double rate = kSampleRate) { set(hz, q, rate); }
    void set(double hz, double q, double rate = kSampleRate);
    void tick(double x) {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
    double a1 = 0, a2 = 0, a3 = 0, k = 1;
    double ic1 = 0, ic2 = 0;
    double low = 0, band = 0, high = 0;
};

// A slowly varying control value (a pitch, an envelope), evaluated every kStep samples and
// interpolated linearly in between, so costly curves are not computed per sample.
class Control {
public:
    static constexpr std::size_t kStep = 16;
    // fn(t) gives the value at t seconds; it is called in order of increasing t.
    template <class Fn>
    Control(std::size_t samples, Fn fn, double rate = kSampleRate) : points_(samples / kStep + 2) {
        for (std::size_t j = 0; j < points_.size(); ++j) points_[j] = float(fn(double(j * kStep) / rate));
    }
    float at(std::size_t i) const {
        const std::size_t j = i / kStep;
        const float f = float(i % kStep) * (1.0f / float(kStep));
        return points_[j] + f * (points_[j + 1] - points_[j]);
    }

private:
    std::vector<float> points_;
};

// Piecewise-linear curve through (time, value) points; flat outside them.
double curveAt(double t, std::initializer_list<std::pair<double, double>> points);
// Smooth 0..1..0 window (raised cosine) over [start, start + length].
double bump(double t, double start, double length);

inline std::size_t secondsToSamples(double s) { return std::size_t(s * kSampleRate + 0.5); }

// A mono one-shot being built, with the helpers most cues share.
struct Shot {
    explicit Shot(double seconds) : s(secondsToSamples(seconds)) {}
    std::size_t size() const { return s.size(); }
    // Removes DC, ramps the ends and normalises into out.
    void finish(Pcm& out, double fadeIn = 0.002, double fadeOut = 0.02);
    // Holds the peaks `depthDb` under the shot's highest one, so that once normalised its
    // body sits that much nearer full scale: for a cue whose few sharp peaks would otherwise
    // keep it from being heard at a low play volume.
    void limit(double depthDb, double releaseSeconds);
    std::vector<float> s;
};
// Adds a sine partial from t0 (sub-millisecond attack) decaying with time constant tau.
void addPartial(Shot& shot, double t0, double hz, double amp, double tau);
// Adds a decaying burst of noise band-limited between hpHz and lpHz.
void addNoiseBurst(Shot& shot, double t0, double amp, double tau, double hpHz, double lpHz, uint64_t seed);

// Finishes a loop made at 1/factor of the sample rate (factor 1, 2, 4 or 8): removes its
// mean, raises it to the full rate with cubic (Catmull-Rom) interpolation that wraps around
// the ends, so it stays seamless, and normalises it into out. For sounds whose content sits
// far below the lower rate's Nyquist frequency.
void loopToPcm(std::vector<float>& low, int channels, int factor, Pcm& out);
// Fills n samples of white noise in [-1, 1) from a fast xorshift generator.
std::vector<float> noiseBuffer(std::size_t n, uint32_t seed);
// The gain that scales a peak to -1 dBFS of 16-bit samples (0 for silence).
float peakGain(float peak);
// Rounds a sample already scaled by peakGain (so no clamp is needed) by truncating a
// shifted, always-positive value: no branch.
inline int16_t quantise(float v) { return int16_t(int32_t(v + 32768.5f) - 32768); }
// Scales to a -1 dBFS peak and quantises to 16-bit.
void toPcm(const std::vector<float>& interleaved, int channels, Pcm& out);
// The same from frames `stride` floats apart whose first `channels` floats are the sound.
void toPcm(const float* data, std::size_t frames, int channels, std::size_t stride, Pcm& out);

}  // namespace halvo::synth
