// The long looping sounds. Each is built to be exactly periodic: every tone and modulator
// makes a whole number of cycles over the loop, noise is addressed by sample index, and
// the filters are settled on the loop's last samples before the first one is written, so
// the end runs into the start with no seam.

#include <algorithm>
#include <array>

#include "assets/synth_cues.h"
#include "assets/synth_dsp.h"

namespace halvo::synth {

namespace {

// Visits a loop of n samples as (index, keep): first the last `prime` samples with
// keep == false to settle filter state, then every sample with keep == true.
template <class Fn>
void circularPass(std::size_t n, std::size_t prime, Fn fn) {
    prime = std::min(prime, n);
    for (std::size_t i = n - prime; i < n; ++i) fn(i, false);
    for (std::size_t i = 0; i < n; ++i) fn(i, true);
}

// Cycles per sample of a modulator making `cycles` whole cycles over the loop.
double perLoop(double cycles, std::size_t n) { return cycles / double(n); }

}  // namespace

// A half of the stage sliding: a low rumble, gear teeth grinding past and a motor hum.
// Nothing in it needs more than a few kilohertz, so it is made at half rate.
void makeLevelMove(Pcm& out) {
    constexpr int kFactor = 2;
    constexpr double kRate = double(kSampleRate) / kFactor;
    constexpr std::size_t n = 66150 / kFactor;  // 1.5 s
    constexpr int kTeeth = 12;                  // 8 per second
    const double loop = double(n) / kRate;
    Rng rng(0x1EE7);
    std::array<float, kTeeth> accent;
    for (float& a : accent) a = float(rng.range(0.6, 1.0));
    // How hard the grind bites: each tooth snaps in and fades, a finer second gear under it.
    // The tooth phase is offset half a tooth so no tooth starts right at the join.
    const Control bite(
        n,
        [&](double t) {
            const double p = t / loop;
            const double toothPos = double(kTeeth) * p + 0.5;
            const double q = wrap01(toothPos);
            const double tooth = q < 0.04 ? q / 0.04 : expd(-(q - 0.04) * 6.0);
            const double q2 = wrap01(29.0 * p + 0.25);
            const double tooth2 = q2 < 0.05 ? q2 / 0.05 : expd(-(q2 - 0.05) * 8.0);
            return 0.2 + 0.7 * tooth * accent[std::size_t(toothPos) % kTeeth] + 0.25 * tooth2;
        },
        kRate);
    const std::vector<float> noiseA = noiseBuffer(n, 0x1EE8), noiseB = noiseBuffer(n, 0x1EE9);
    std::vector<float> buf(n);
    OnePole a(160.0, kRate), b(160.0, kRate);
    Svf grind(850.0, 1.8, kRate);
    Rotor hum1(perLoop(71, n)), hum2(perLoop(142, n), 0.1), hum3(perLoop(213, n), 0.3);
    Rotor wobble(perLoop(2, n));
    circularPass(n, n / 10, [&](std::size_t i, bool keep) {
        const float rumble = b.lp(a.lp(noiseA[i]));
        grind.tick(noiseB[i]);
        if (!keep) return;
        const double hum = 0.5 * hum1.next() + 0.3 * hum2.next() + 0.15 * hum3.next();
        buf[i] = float(3.0 * rumble * (1.0 + 0.15 * wobble.next()) + grind.band * grind.k * bite.at(i) + 0.3 * hum);
    });
    loopToPcm(buf, 1, kFactor, out);
}

// Open tubes: air rushing through a slowly breathing band-pass, a little hiss and a hum
// with a slow beat, decorrelated between the sides. Made at half rate.
void makeTubeActive(Pcm& out) {
    constexpr int kFactor = 2;
    constexpr double kRate = double(kSampleRate) / kFactor;
    constexpr std::size_t n = 88200 / kFactor;  // 2 s
    std::vector<float> buf(2 * n);
    for (int c = 0; c < 2; ++c) {
        const uint32_t seed = 0x70BE + uint32_t(c) * 0x100;
        const std::vector<float> air = noiseBuffer(n, seed), fizz = noiseBuffer(n, seed + 1);
        Svf band;
        OnePole hiss(5000.0, kRate);
        Rotor breath(perLoop(1, n), 0.3 * c), flutter(perLoop(3, n), 0.5 * c), shimmer(perLoop(2, n));
        Rotor hum1(perLoop(220, n)), hum2(perLoop(c == 0 ? 221 : 219, n)), hum3(perLoop(440, n)),
            hum4(perLoop(660, n));
        circularPass(n, n / 20, [&](std::size_t i, bool keep) {
            if (i % Control::kStep == 0) {
                const double p = double(i) / double(n);
                band.set(900.0 * (1.0 + 0.25 * sinTurns(p + 0.3 * c)), 0.9, kRate);
            }
            band.tick(air[i]);
            const float h = hiss.hp(fizz[i]);
            if (!keep) return;
            const double whoosh = band.band * band.k * (1.0 + 0.2 * flutter.next());
            const double sizzle = 0.06 * h * (1.0 + 0.3 * shimmer.next());
            const double hum = 0.035 * hum1.next() + 0.03 * hum2.next() + 0.015 * hum3.next() + 0.008 * hum4.next();
            buf[2 * i + std::size_t(c)] = float((whoosh + sizzle) * (1.0 + 0.1 * breath.next()) + hum);
        });
    }
    loopToPcm(buf, 2, kFactor, out);
}

// The stage's background: a slow open-fifth pad that beats gently between the sides, soft
// wind and a faint machine hum far away. All of it sits below 1 kHz, so it is made at a
// quarter of the rate.
void makeAmbient(Pcm& out) {
    constexpr int kFactor = 4;
    constexpr double kRate = double(kSampleRate) / kFactor;
    constexpr std::size_t n = 220500 / kFactor;  // 5 s
    // Cycles per loop near A2, E3, B3 and E4; the right side sits 1/5 Hz higher.
    static constexpr std::array<double, 4> kTones = {550, 824, 1235, 1648};
    static constexpr std::array<double, 4> kLevels = {0.32, 0.24, 0.14, 0.1};
    static constexpr std::array<double, 4> kSwellPhase = {0.0, 0.3, 0.55, 0.8};
    std::vector<float> buf(2 * n);
    std::array<Rotor, 4> left{Rotor(perLoop(kTones[0], n)), Rotor(perLoop(kTones[1], n)),
                              Rotor(perLoop(kTones[2], n)), Rotor(perLoop(kTones[3], n))};
    std::array<Rotor, 4> right{Rotor(perLoop(kTones[0] + 1, n), 0.2), Rotor(perLoop(kTones[1] + 1, n), 0.4),
                               Rotor(perLoop(kTones[2] + 1, n), 0.6), Rotor(perLoop(kTones[3] + 1, n), 0.8)};
    Rotor swell(perLoop(1, n)), gust(perLoop(2, n), 0.15), hum(perLoop(250, n)), hum2(perLoop(500, n));
    std::array<double, 4> swellCos, swellSin;
    for (std::size_t j = 0; j < 4; ++j) {
        swellCos[j] = cosTurns(kSwellPhase[j]);
        swellSin[j] = sinTurns(kSwellPhase[j]);
    }
    const std::vector<float> noiseL = noiseBuffer(n, 0xA3B1), noiseR = noiseBuffer(n, 0xA3B2);
    OnePole wl1(380.0, kRate), wl2(380.0, kRate), wr1(380.0, kRate), wr2(380.0, kRate);
    circularPass(n, n / 50, [&](std::size_t i, bool keep) {
        const float wl = wl2.lp(wl1.lp(noiseL[i]));
        const float wr = wr2.lp(wr1.lp(noiseR[i]));
        if (!keep) return;
        // sin(x + phase) from one rotor: each tone swells at its own point in the loop.
        const double ss = swell.s, sc = swell.c;
        swell.next();
        double l = 0.0, r = 0.0;
        for (std::size_t j = 0; j < 4; ++j) {
            const double amp = kLevels[j] * (0.65 + 0.35 * (ss * swellCos[j] + sc * swellSin[j]));
            l += amp * left[j].next();
            r += amp * right[j].next();
        }
        const double g = gust.s, gc = gust.c;
        gust.next();
        const double machine = 0.03 * hum.next() + 0.012 * hum2.next();
        buf[2 * i] = float(l + 0.85 * wl * (1.0 + 0.5 * g) + machine);
        buf[2 * i + 1] = float(r + 0.85 * wr * (1.0 + 0.5 * gc) + machine);
    });
    loopToPcm(buf, 2, kFactor, out);
}

}  // namespace halvo::synth
