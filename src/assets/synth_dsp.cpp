#include "assets/synth_dsp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace halvo::synth {

double sinTurns(double turns) {
    // Fold into [-1/4, 1/4] turn, where the odd Taylor series to x^15 is accurate.
    double x = turns - std::floor(turns + 0.5);
    if (x > 0.25) {
        x = 0.5 - x;
    } else if (x < -0.25) {
        x = -0.5 - x;
    }
    const double y = x * kTwoPi;
    const double y2 = y * y;
    double p = -1.0 / 1307674368000.0;
    p = p * y2 + 1.0 / 6227020800.0;
    p = p * y2 - 1.0 / 39916800.0;
    p = p * y2 + 1.0 / 362880.0;
    p = p * y2 - 1.0 / 5040.0;
    p = p * y2 + 1.0 / 120.0;
    p = p * y2 - 1.0 / 6.0;
    p = p * y2 + 1.0;
    return y * p;
}

double exp2d(double x) {
    if (x < -1020.0) return 0.0;
    if (x > 1020.0) x = 1020.0;
    double n = double(int64_t(x));
    if (n > x) n -= 1.0;
    // e^z with z = (f - 1/2) ln 2 in [-0.35, 0.35], times sqrt(2).
    const double z = (x - n - 0.5) * 0.6931471805599453;
    double p = 1.0 / 39916800.0;
    p = p * z + 1.0 / 3628800.0;
    p = p * z + 1.0 / 362880.0;
    p = p * z + 1.0 / 40320.0;
    p = p * z + 1.0 / 5040.0;
    p = p * z + 1.0 / 720.0;
    p = p * z + 1.0 / 120.0;
    p = p * z + 1.0 / 24.0;
    p = p * z + 1.0 / 6.0;
    p = p * z + 0.5;
    p = p * z + 1.0;
    p = p * z + 1.0;
    // Scale by 2^n by building the power of two directly (n is within the normal range).
    const double scale = std::bit_cast<double>(uint64_t(int64_t(n) + 1023) << 52);
    return p * 1.4142135623730951 * scale;
}

namespace {

using Tables = std::array<Wavetable, std::size_t(Wave::Count)>;

// Sums harmonics amp(n) * sin(n * phase), read exactly from the sine table by index.
template <class Amp>
void buildAdditive(const Wavetable& sine, Wavetable& out, int harmonics, Amp amp) {
    constexpr int n = Wavetable::kSize;
    for (int i = 0; i < n; ++i) out.v[i] = 0.0f;
    for (int h = 1; h <= harmonics; ++h) {
        const double a = amp(h);
        if (a == 0.0) continue;
        for (int i = 0; i < n; ++i) out.v[i] += float(a * sine.v[(h * i) % n]);
    }
    float peak = 0.0f;
    for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(out.v[i]));
    for (int i = 0; i < n; ++i) out.v[i] /= peak;
    out.v[n] = out.v[0];
}

// Lanczos sigma: tames the ringing of a truncated harmonic series.
double sigma(int h, int harmonics) {
    const double u = double(h) / double(harmonics + 1);
    return sinTurns(0.5 * u) / (3.141592653589793 * u);
}

Tables buildTables() {
    Tables t{};
    Wavetable& sine = t[std::size_t(Wave::Sine)];
    for (int i = 0; i < Wavetable::kSize; ++i) sine.v[i] = float(sinTurns(double(i) / Wavetable::kSize));
    sine.v[Wavetable::kSize] = sine.v[0];
    buildAdditive(sine, t[std::size_t(Wave::Triangle)], 15, [](int h) {
        if (h % 2 == 0) return 0.0;
        return ((h / 2) % 2 == 0 ? 1.0 : -1.0) / double(h * h);
    });
    buildAdditive(sine, t[std::size_t(Wave::SoftSaw)], 12,
                  [](int h) { return sigma(h, 12) / (double(h) * (1.0 + 0.05 * h)); });
    buildAdditive(sine, t[std::size_t(Wave::BassSaw)], 24,
                  [](int h) { return sigma(h, 24) / double(h); });
    buildAdditive(sine, t[std::size_t(Wave::SoftSquare)], 11,
                  [](int h) { return h % 2 == 0 ? 0.0 : sigma(h, 11) / double(h); });
    // A 25% pulse: all harmonics but every fourth, a nasal "robotic" colour.
    buildAdditive(sine, t[std::size_t(Wave::Hollow)], 10,
                  [](int h) { return sigma(h, 10) * sinTurns(0.125 * h) / double(h); });
    // One cycle of a sine phase-modulated by itself: the bright attack of an FM piano.
    Wavetable& tine = t[std::size_t(Wave::Tine)];
    for (int i = 0; i < Wavetable::kSize; ++i) {
        const double u = double(i) / Wavetable::kSize;
        tine.v[i] = float(sinTurns(u + 0.22 * sine.v[i]));
    }
    tine.v[Wavetable::kSize] = tine.v[0];
    return t;
}

}  // namespace

const Wavetable& wavetable(Wave wave) {
    static const Tables tables = buildTables();
    return tables[std::size_t(wave)];
}

void Svf::set(double hz, double q) {
    hz = std::clamp(hz, 10.0, 0.45 * kSampleRate);
    const double half = 0.5 * hz * kDt;
    const double g = sinTurns(half) / cosTurns(half);
    k = 1.0 / q;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

double curveAt(double t, std::initializer_list<std::pair<double, double>> points) {
    const auto* p = points.begin();
    if (t <= p->first) return p->second;
    for (const auto* q = p + 1; q != points.end(); ++p, ++q) {
        if (t < q->first) return p->second + (q->second - p->second) * (t - p->first) / (q->first - p->first);
    }
    return p->second;
}

double bump(double t, double start, double length) {
    const double u = (t - start) / length;
    if (u <= 0.0 || u >= 1.0) return 0.0;
    const double s = sinTurns(0.5 * u);
    return s * s;
}

void finishOneShot(std::vector<float>& mono, double fadeIn, double fadeOut) {
    // DC blocker at ~10 Hz: the sound starts from silence, so a zero start state is exact.
    const float r = 0.9985f;
    float x1 = 0.0f, y1 = 0.0f;
    for (float& s : mono) {
        const float y = s - x1 + r * y1;
        x1 = s;
        y1 = y;
        s = y;
    }
    const std::size_t n = mono.size();
    const std::size_t in = std::min(n, std::max<std::size_t>(1, secondsToSamples(fadeIn)));
    const std::size_t out = std::min(n, std::max<std::size_t>(1, secondsToSamples(fadeOut)));
    for (std::size_t i = 0; i < in; ++i) mono[i] *= float(i) / float(in);
    for (std::size_t i = 0; i < out; ++i) {
        const float g = float(i) / float(out);
        mono[n - 1 - i] *= g * g;
    }
}

void finishLoop(std::vector<float>& interleaved, int channels) {
    const std::size_t frames = interleaved.size() / std::size_t(channels);
    if (frames == 0) return;
    for (int c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (std::size_t i = 0; i < frames; ++i) sum += interleaved[i * channels + c];
        const float mean = float(sum / double(frames));
        for (std::size_t i = 0; i < frames; ++i) interleaved[i * channels + c] -= mean;
    }
}

void Shot::finish(Pcm& out, double fadeIn, double fadeOut) {
    finishOneShot(s, fadeIn, fadeOut);
    toPcm(s, 1, out);
}

namespace {

// Runs a decaying generator from t0 until it is inaudible or the shot ends.
template <class Gen>
void addDecaying(Shot& shot, double t0, double amp, double tau, Gen gen) {
    const std::size_t begin = secondsToSamples(t0);
    const double mul = decayPerSample(tau);
    const std::size_t attack = secondsToSamples(0.0004);
    double a = amp;
    for (std::size_t i = begin, k = 0; i < shot.size() && a > 1e-5 * amp; ++i, ++k) {
        const double ramp = k < attack ? double(k) / double(attack) : 1.0;
        shot.s[i] += float(a * ramp) * gen();
        a *= mul;
    }
}

}  // namespace

void addPartial(Shot& shot, double t0, double hz, double amp, double tau) {
    Osc osc(Wave::Sine);
    const double inc = hz * kDt;
    addDecaying(shot, t0, amp, tau, [&] { return osc.next(inc); });
}

void addNoiseBurst(Shot& shot, double t0, double amp, double tau, double hpHz, double lpHz, uint64_t seed) {
    Rng rng(seed);
    OnePole hp(hpHz), lp1(lpHz), lp2(lpHz);
    addDecaying(shot, t0, amp, tau, [&] { return lp2.lp(lp1.lp(hp.hp(rng.bipolar()))); });
}

void toPcm(const float* data, std::size_t frames, int channels, std::size_t stride, Pcm& out) {
    const std::size_t ch = std::size_t(channels);
    out.sampleRate = kSampleRate;
    out.channels = channels;
    out.samples.resize(frames * ch);
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < ch; ++c) peak = std::max(peak, std::fabs(data[i * stride + c]));
    }
    const float gain = peak > 0.0f ? float(dbToGain(-1.0) * 32767.0 / peak) : 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < ch; ++c) {
            const float v = std::clamp(data[i * stride + c] * gain, -32767.0f, 32767.0f);
            // Round to nearest by truncating a shifted, always-positive value: no branch.
            out.samples[i * ch + c] = int16_t(int32_t(v + 32768.5f) - 32768);
        }
    }
}

void toPcm(const std::vector<float>& interleaved, int channels, Pcm& out) {
    toPcm(interleaved.data(), interleaved.size() / std::size_t(channels), channels, std::size_t(channels), out);
}

}  // namespace halvo::synth
