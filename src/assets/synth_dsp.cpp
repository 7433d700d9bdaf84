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

float peakGain(float peak) { return peak > 0.0f ? float(dbToGain(-1.0) * 32767.0 / peak) : 0.0f; }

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

void Svf::set(double hz, double q, double rate) {
    hz = std::clamp(hz, 10.0, 0.45 * rate);
    const double half = 0.5 * hz / rate;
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

namespace {

// Removes DC with a gentle high-pass and ramps both ends to silence.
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

// Removes each channel's mean: a constant offset, so the loop stays seamless.
void finishLoop(std::vector<float>& interleaved, int channels) {
    const std::size_t ch = std::size_t(channels);
    const std::size_t frames = interleaved.size() / ch;
    if (frames == 0) return;
    for (std::size_t c = 0; c < ch; ++c) {
        // Four partial sums keep the adds from queueing on one another.
        std::array<double, 4> sum{};
        std::size_t i = 0;
        for (; i + 4 <= frames; i += 4) {
            for (std::size_t k = 0; k < 4; ++k) sum[k] += interleaved[(i + k) * ch + c];
        }
        for (; i < frames; ++i) sum[0] += interleaved[i * ch + c];
        const float mean = float((sum[0] + sum[1] + sum[2] + sum[3]) / double(frames));
        for (std::size_t j = c; j < interleaved.size(); j += ch) interleaved[j] -= mean;
    }
}

// Catmull-Rom interpolation of a loop at Factor points per input sample, wrapping at both
// ends; emit(index, phase, value) receives every output sample in order.
template <std::size_t Factor, class Emit>
void interpolateLoop(const std::vector<float>& low, std::size_t ch, Emit emit) {
    const std::size_t frames = low.size() / ch;
    std::array<std::array<float, 4>, Factor> weights{};
    for (std::size_t k = 0; k < Factor; ++k) {
        const float t = float(k) / float(Factor), t2 = t * t, t3 = t2 * t;
        weights[k] = {0.5f * (-t3 + 2.0f * t2 - t), 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f),
                      0.5f * (-3.0f * t3 + 4.0f * t2 + t), 0.5f * (t3 - t2)};
    }
    for (std::size_t c = 0; c < ch; ++c) {
        auto x = [&](std::size_t i) { return low[i * ch + c]; };
        float a = x(frames - 1), b = x(0), cc = x(1 % frames), d = x(2 % frames);
        std::size_t next = 3 % frames;
        for (std::size_t i = 0; i < frames; ++i) {
            for (std::size_t k = 0; k < Factor; ++k) {
                const std::array<float, 4>& w = weights[k];
                emit((i * Factor + k) * ch + c, k, w[0] * a + w[1] * b + w[2] * cc + w[3] * d);
            }
            a = b;
            b = cc;
            cc = d;
            d = x(next);
            if (++next == frames) next = 0;
        }
    }
}

template <std::size_t Factor>
void interpolateToPcm(const std::vector<float>& low, std::size_t ch, Pcm& out) {
    out.samples.assign(low.size() * Factor, 0);
    if (low.size() < ch) return;
    std::array<float, Factor> peaks{};
    interpolateLoop<Factor>(low, ch, [&](std::size_t, std::size_t k, float v) {
        peaks[k] = std::max(peaks[k], std::fabs(v));
    });
    const float peak = *std::max_element(peaks.begin(), peaks.end());
    const float gain = peakGain(peak);
    int16_t* dst = out.samples.data();
    interpolateLoop<Factor>(low, ch, [&](std::size_t i, std::size_t, float v) { dst[i] = quantise(v * gain); });
}

}  // namespace

void loopToPcm(std::vector<float>& low, int channels, int factor, Pcm& out) {
    // The interpolation weights of every output phase sum to one, so removing the mean at
    // the low rate removes it from the result too.
    finishLoop(low, channels);
    out.sampleRate = kSampleRate;
    out.channels = channels;
    const std::size_t ch = std::size_t(channels);
    switch (factor) {
        case 2: interpolateToPcm<2>(low, ch, out); break;
        case 4: interpolateToPcm<4>(low, ch, out); break;
        case 8: interpolateToPcm<8>(low, ch, out); break;
        default: toPcm(low, channels, out); break;
    }
}

std::vector<float> noiseBuffer(std::size_t n, uint32_t seed) {
    std::vector<float> out(n);
    uint32_t x = seed | 1u;
    for (float& v : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = float(int32_t(x >> 8) - (1 << 23)) * (1.0f / float(1 << 23));
    }
    return out;
}

void Shot::limit(double depthDb, double releaseSeconds) {
    const std::size_t n = s.size();
    float top = 0.0f;
    for (float v : s) top = std::max(top, std::fabs(v));
    if (n == 0 || top == 0.0f) return;
    const float ceiling = top * float(dbToGain(-depthDb));
    // The gain each sample needs, then the least of it within `reach` samples either side,
    // recovering at the release rate after a peak: every gain averaged into a sample's
    // final gain is at most what that sample needs, so no peak gets over the ceiling, and
    // the gain ramps down ahead of a peak instead of stepping.
    constexpr double kReachSeconds = 0.0015;
    const std::size_t reach = secondsToSamples(kReachSeconds);
    std::vector<float> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = std::fabs(s[i]);
        need[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    std::vector<float> held(n);
    const float recover = float(1.0 - decayPerSample(releaseSeconds));
    float last = 1.0f;
    // The least need in the window, from a queue of candidates whose needs rise from front
    // to back: each sample joins once and leaves once.
    std::vector<std::size_t> queue(n);
    std::size_t front = 0, back = 0, joined = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (; joined < n && joined <= i + reach; ++joined) {
            while (back > front && need[queue[back - 1]] >= need[joined]) --back;
            queue[back++] = joined;
        }
        while (queue[front] + reach < i) ++front;
        last = std::min(need[queue[front]], last + recover * (1.0f - last));
        held[i] = last;
    }
    // Averaged over the same reach. Past either end the edge's own gain stands in: it is
    // already the least within reach of that end.
    const auto at = [&](std::ptrdiff_t k) {
        return held[std::size_t(std::clamp<std::ptrdiff_t>(k, 0, std::ptrdiff_t(n) - 1))];
    };
    const std::ptrdiff_t r = std::ptrdiff_t(reach);
    double sum = 0.0;
    for (std::ptrdiff_t k = -r; k <= r; ++k) sum += at(k);
    const double width = double(2 * reach + 1);
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(n); ++i) {
        s[std::size_t(i)] *= float(sum / width);
        sum += at(i + r + 1) - at(i - r);
    }
}

void Shot::finish(Pcm& out, double fadeIn, double fadeOut) {
    finishOneShot(s, fadeIn, fadeOut);
    toPcm(s, 1, out);
}

namespace {

// Runs a decaying generator from t0 until it is 80 dB down (a step too small to hear) or
// the shot ends.
template <class Gen>
void addDecaying(Shot& shot, double t0, double amp, double tau, Gen gen) {
    const std::size_t begin = secondsToSamples(t0);
    const double mul = decayPerSample(tau);
    const std::size_t attack = secondsToSamples(0.0004);
    double a = amp;
    for (std::size_t i = begin, k = 0; i < shot.size() && a > 1e-4 * amp; ++i, ++k) {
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
    // Four running maxima keep the scan from waiting on one long dependency chain.
    std::array<float, 4> peaks{};
    for (std::size_t c = 0; c < ch; ++c) {
        const float* p = data + c;
        std::size_t i = 0;
        for (; i + 4 <= frames; i += 4) {
            for (std::size_t k = 0; k < 4; ++k) peaks[k] = std::max(peaks[k], std::fabs(p[(i + k) * stride]));
        }
        for (; i < frames; ++i) peaks[0] = std::max(peaks[0], std::fabs(p[i * stride]));
    }
    const float peak = std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));
    const float gain = peakGain(peak);
    int16_t* dst = out.samples.data();
    for (std::size_t c = 0; c < ch; ++c) {
        const float* p = data + c;
        for (std::size_t i = 0; i < frames; ++i) {
            dst[i * ch + c] = quantise(p[i * stride] * gain);
        }
    }
}

void toPcm(const std::vector<float>& interleaved, int channels, Pcm& out) {
    toPcm(interleaved.data(), interleaved.size() / std::size_t(channels), channels, std::size_t(channels), out);
}

}  // namespace halvo::synth
