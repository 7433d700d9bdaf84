// One-shot cues for the robot and the stage machinery.

#include <algorithm>
#include <array>

#include "assets/synth_cues.h"
#include "assets/synth_dsp.h"

namespace halvo::synth {

namespace {

double attackRamp(double t, double seconds) { return std::min(1.0, t / seconds); }

// An electric crackle: random sparks of high-passed noise, denser at the start.
class Crackle {
public:
    Crackle(uint64_t seed, double startRate, double endRate, double seconds)
        : rng_(seed), startRate_(startRate), endRate_(endRate), seconds_(seconds) {}
    float next(double t) {
        const double rate = startRate_ + (endRate_ - startRate_) * std::min(1.0, t / seconds_);
        if (rng_.unit() < rate * kDt) spark_ = 0.5 + 0.5 * rng_.unit();
        spark_ *= sparkMul_;
        return lp_.lp(hp_.hp(rng_.bipolar())) * float(spark_);
    }

private:
    Rng rng_;
    double startRate_, endRate_, seconds_;
    double spark_ = 0.0;
    double sparkMul_ = decayPerSample(0.003);
    OnePole hp_{2500.0};
    OnePole lp_{9000.0};  // keeps the sparks from sounding like a harsh hiss
};

}  // namespace

// A springy upward sweep with a small wobble at the top, like a coil letting go.
void makeJump(int variant, Pcm& out) {
    struct Voice {
        double base, rise, seconds;
        Wave wave;
    };
    static constexpr std::array<Voice, 3> kVoices = {{{300.0, 1.3, 0.21, Wave::SoftSquare},
                                                      {345.0, 1.2, 0.19, Wave::Hollow},
                                                      {265.0, 1.45, 0.24, Wave::Triangle}}};
    const Voice& v = kVoices[std::size_t(variant) % kVoices.size()];
    Shot shot(v.seconds);
    Osc body(v.wave), sine(Wave::Sine), top(Wave::Sine);
    OnePole lp(4200.0);
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        const double sweep = 1.0 - expd(-t / 0.045);
        const double wobble = 1.0 + 0.03 * sinTurns(30.0 * t) * expd(-t / 0.05);
        const double inc = v.base * exp2d(v.rise * sweep) * wobble * kDt;
        const float x = 0.55f * body.next(inc) + 0.4f * sine.next(inc) + 0.12f * top.next(2.0 * inc);
        shot.s[i] = lp.lp(x * float(attackRamp(t, 0.004) * expd(-t / 0.07)));
    }
    shot.finish(out);
}

// Power reaching a wire: a buzzing band-passed saw and sparks under a tone rising to "on".
void makeCircuit(Pcm& out) {
    Shot shot(0.5);
    Osc buzzA(Wave::BassSaw), buzzB(Wave::BassSaw, 0.3), tone(Wave::Sine), toneUp(Wave::Sine);
    Svf band;
    Crackle crackle(0xC12C, 90.0, 15.0, 0.4);
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        const double fb = 100.0 * exp2d(t / 0.45);
        const float saw = buzzA.next(fb * kDt) + 0.7f * buzzB.next(fb * 1.012 * kDt);
        if (i % 16 == 0) band.set(700.0 * exp2d(2.0 * t / 0.5), 2.5);
        band.tick(saw);
        const float buzz = softClip(float(2.0 * band.band * band.k));
        const double ft = 320.0 * exp2d(2.0 * t / 0.5);
        const float rising = tone.next(ft * kDt) + 0.3f * toneUp.next(2.0 * ft * kDt);
        const double toneAmp = 0.15 + 1.2 * t;
        const double tail = t < 0.36 ? 1.0 : std::max(0.0, 1.0 - (t - 0.36) / 0.14);
        const double env = attackRamp(t, 0.005) * tail * tail;
        shot.s[i] = float(env * (0.42 * buzz * (1.0 - 0.5 * t) + 0.45 * crackle.next(t) + 0.5 * toneAmp * rising));
    }
    // It plays quietly, so its sparks' peaks are held down to let the buzz and tone carry.
    shot.limit(6.0, 0.01);
    shot.finish(out);
}

// The sliding half hitting its stop: a low thump, an impact and a short metal ring.
void makeLevelStop(Pcm& out) {
    Shot shot(0.32);
    Osc thump(Wave::Sine);
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        const double f = 46.0 + 95.0 * expd(-t / 0.028);
        shot.s[i] = thump.next(f * kDt) * float(attackRamp(t, 0.0015) * expd(-t / 0.085));
    }
    addNoiseBurst(shot, 0.0, 0.55, 0.018, 40.0, 1400.0, 0x5701);
    static constexpr std::array<std::array<double, 3>, 4> kClank = {
        {{380.0, 0.3, 0.06}, {1020.0, 0.2, 0.035}, {1630.0, 0.14, 0.025}, {2470.0, 0.08, 0.018}}};
    for (const auto& p : kClank) {
        addPartial(shot, 0.0, p[0], p[1], p[2]);
        addPartial(shot, 0.06, p[0] * 0.9, p[1] * 0.45, p[2] * 0.8);  // the parts settling
    }
    addNoiseBurst(shot, 0.06, 0.2, 0.012, 300.0, 2500.0, 0x5702);
    for (float& x : shot.s) x = softClip(1.5f * x);
    shot.finish(out, 0.001);
}

// A spring "boing": resonant-filtered saw whose pitch jumps up and wobbles, easing off.
void makeBouncy(Pcm& out) {
    Shot shot(0.42);
    Osc saw(Wave::SoftSaw), tri(Wave::Triangle), thunk(Wave::Sine);
    Svf lp;
    double vibPhase = 0.0;
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        vibPhase += (17.0 - 12.0 * t) * kDt;
        const double vib = 0.2 * expd(-t / 0.16) * sinTurns(vibPhase);
        const double f = 150.0 * exp2d(0.9 * (1.0 - expd(-t / 0.03))) * (1.0 + vib);
        if (i % 16 == 0) lp.set(f * 3.5, 3.0);
        lp.tick(0.6 * saw.next(f * kDt) + 0.5 * tri.next(f * kDt));
        const double env = attackRamp(t, 0.003) * expd(-t / 0.13);
        const double launch = 0.5 * expd(-t / 0.025);
        shot.s[i] = float(lp.low * env + launch * thunk.next((90.0 - 40.0 * t) * kDt));
    }
    shot.finish(out);
}

// Click-clack of a small switch: a bright tick with a body, then the softer return.
void makeSwitchPress(Pcm& out) {
    Shot shot(0.1);
    const double clicks[2][3] = {{0.0, 1.0, 1.0}, {0.032, 0.55, 0.82}};  // time, level, pitch
    for (const auto& c : clicks) {
        addNoiseBurst(shot, c[0], 0.8 * c[1], 0.0012, 1500.0, 9000.0, 0x5317 + uint64_t(c[0] * 1000));
        addPartial(shot, c[0], 2600.0 * c[2], 0.5 * c[1], 0.006);
        addPartial(shot, c[0], 700.0 * c[2], 0.6 * c[1], 0.014);
    }
    // The tick's first instant is much sharper than the click it makes: held down, so the
    // click is heard over the music.
    shot.limit(3.0, 0.01);
    shot.finish(out, 0.0003, 0.01);
}

// A key in the lock: two metallic clicks, the latch, then the door sliding away.
void makeDoorOpen(Pcm& out) {
    Shot shot(0.72);
    const double clicks[2][3] = {{0.0, 1.0, 1.0}, {0.055, 0.8, 0.9}};
    for (const auto& c : clicks) {
        addNoiseBurst(shot, c[0], 0.6 * c[1], 0.0015, 2000.0, 10000.0, 0xD00 + uint64_t(c[0] * 1000));
        addPartial(shot, c[0], 1850.0 * c[2], 0.35 * c[1], 0.012);
        addPartial(shot, c[0], 2950.0 * c[2], 0.25 * c[1], 0.008);
        addPartial(shot, c[0], 4200.0 * c[2], 0.15 * c[1], 0.006);
    }
    addNoiseBurst(shot, 0.12, 0.4, 0.02, 60.0, 900.0, 0xD01);
    addNoiseBurst(shot, 0.6, 0.15, 0.03, 40.0, 500.0, 0xD02);
    Osc latch(Wave::Sine), stop(Wave::Sine);
    Rng rng(0xD03);
    Svf whoosh;
    OnePole lowA(220.0), lowB(220.0);
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        double x = 0.0;
        if (t >= 0.12) {
            const double u = t - 0.12;
            x += 0.7 * latch.next((65.0 + 55.0 * expd(-u / 0.02)) * kDt) * expd(-u / 0.04);
        }
        if (t >= 0.6) {
            const double u = t - 0.6;
            x += 0.4 * stop.next((60.0 + 30.0 * expd(-u / 0.02)) * kDt) * expd(-u / 0.05);
        }
        if (t >= 0.14) {
            if (i % 16 == 0) whoosh.set(curveAt(t, {{0.14, 350.0}, {0.38, 1600.0}, {0.72, 500.0}}), 1.1);
            const float n = rng.bipolar();
            whoosh.tick(n);
            const double env = curveAt(t, {{0.14, 0.0}, {0.3, 1.0}, {0.55, 0.6}, {0.72, 0.0}});
            const double roll = 1.0 - 0.25 * (0.5 + 0.5 * sinTurns(32.0 * t));
            x += env * roll * (0.8 * whoosh.band * whoosh.k + 1.6 * lowB.lp(lowA.lp(n)));
        }
        shot.s[i] += float(x);
    }
    shot.finish(out, 0.0003);
}

// Losing the robot: three falling minor notes, then the last one winds down like a
// motor losing power, sputtering slower as it sinks.
void makeDie(Pcm& out) {
    Shot shot(1.2);
    const std::size_t n = shot.size();
    auto windDown = [](double t) { return std::clamp((t - 0.45) / 0.72, 0.0, 1.0); };
    const Control inc(n, [&](double t) {
        double midi;
        if (t < 0.17) {
            midi = 79.0 - 0.35 * std::clamp((t - 0.1) / 0.07, 0.0, 1.0);
        } else if (t < 0.34) {
            midi = 75.0 - 0.35 * std::clamp((t - 0.27) / 0.07, 0.0, 1.0);
        } else {
            const double x = windDown(t);
            midi = 72.0 - 30.0 * x * x;
        }
        return midiToHz(midi) * kDt;
    });
    double tremPhase = 0.0;
    const Control level(n, [&](double t) {
        const double x = windDown(t);
        const double trem = 1.0 - 0.5 * x * (0.5 + 0.5 * sinTurns(tremPhase));
        tremPhase += (14.0 - 10.0 * x) * double(Control::kStep) * kDt;
        return trem * curveAt(t, {{0.0, 0.0},
                                  {0.008, 1.0},
                                  {0.15, 0.8},
                                  {0.17, 0.35},
                                  {0.18, 1.0},
                                  {0.32, 0.8},
                                  {0.34, 0.35},
                                  {0.35, 1.0},
                                  {0.5, 0.9},
                                  {1.0, 0.45},
                                  {1.2, 0.0}});
    });
    Osc sq(Wave::SoftSquare), saw(Wave::SoftSaw), sub(Wave::Sine);
    OnePole lpA, lpB;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % Control::kStep == 0) {
            const double cutoff = 4000.0 * exp2d(-3.0 * windDown(double(i) * kDt));
            lpA.setCutoff(cutoff);
            lpB.setCutoff(cutoff);
        }
        const double step = inc.at(i);
        const float tone = 0.6f * sq.next(step) + 0.4f * saw.next(step * 1.0046) + 0.3f * sub.next(0.5 * step);
        shot.s[i] = lpB.lp(lpA.lp(tone)) * level.at(i);
    }
    shot.finish(out, 0.002, 0.03);
}

// Reaching the gate: a quick major arpeggio into a bright held chord with sparkles and a
// short echo.
void makeWin(Pcm& out) {
    Shot shot(1.5);
    // A square and an FM bell on one pitch; held notes get a vibrato that grows in. The
    // square's few harmonics stay below Nyquist up here, so it needs no filter.
    auto note = [&](double t0, double midi, double amp, double tau, double seconds, bool vibrato) {
        const double inc = midiToHz(midi) * kDt;
        Osc sq(Wave::SoftSquare), car(Wave::Sine), mod(Wave::Sine), vib(Wave::Sine);
        const std::size_t begin = secondsToSamples(t0);
        const std::size_t count = std::min(shot.size() - begin, secondsToSamples(seconds));
        const std::size_t attack = secondsToSamples(0.003), release = 300;
        const double mul = decayPerSample(tau), indexMul = decayPerSample(0.15);
        double a = amp, index = 0.2;
        uint32_t step = toPhase(inc), modStep = toPhase(3.5 * inc);
        for (std::size_t k = 0; k < count; ++k) {
            if (vibrato && k % Control::kStep == 0) {
                const double depth = 0.15 * std::min(1.0, double(k) * kDt / 0.4);
                const double bent = inc * smallBend(depth * vib.next(double(Control::kStep) * 5.5 * kDt));
                step = toPhase(bent);
                modStep = toPhase(3.5 * bent);
            }
            index *= indexMul;
            const float bell = car.stepPm(step, index * mod.step(modStep));
            const float x = 0.45f * sq.step(step) + 0.6f * bell;
            double edge = 1.0;
            if (k < attack) edge = double(k) / double(attack);
            if (count - k < release) edge = double(count - k) / double(release);
            shot.s[begin + k] += x * float(a * edge);
            a *= mul;
        }
    };
    static constexpr std::array<double, 6> kArp = {72, 76, 79, 84, 88, 91};
    for (std::size_t k = 0; k < kArp.size(); ++k) note(0.07 * double(k), kArp[k], 0.8, 0.14, 0.45, false);
    for (double m : {72.0, 79.0, 84.0, 88.0, 91.0}) note(0.46, m, 0.42, 0.45, 1.04, true);
    Rng rng(0x3177);
    static constexpr std::array<double, 5> kSparkle = {96, 98, 100, 103, 105};
    for (int k = 0; k < 6; ++k) {
        const double at = 0.55 + 0.12 * k + rng.range(0.0, 0.05);
        addPartial(shot, at, midiToHz(kSparkle[rng.next() % kSparkle.size()]), 0.18, 0.08);
    }
    const std::size_t delay = secondsToSamples(0.12);
    for (std::size_t i = delay; i < shot.size(); ++i) shot.s[i] += 0.28f * shot.s[i - delay];
    shot.finish(out, 0.002, 0.05);
}

}  // namespace halvo::synth
