// One-shot cues for the crawling monsters and the menu interface.

#include <algorithm>
#include <array>

#include "assets/synth_cues.h"
#include "assets/synth_dsp.h"

namespace halvo::synth {

namespace {

// A slowly wandering random value in [-1, 1]: new targets every `period` seconds, smoothed.
class Wander {
public:
    // The period is at least one sample, so the modulo in next() can't divide by zero however
    // short a period is asked for.
    Wander(uint64_t seed, double period, double smoothHz)
        : rng_(seed), period_(std::max<std::size_t>(1, secondsToSamples(period))), smooth_(smoothHz) {}
    float next() {
        // The period counts calls, so next() has to run once per sample to keep its timing. The
        // first call draws a target straight away; each target is then held while the one-pole
        // filter glides toward it, which turns the jumps into a drift.
        if (k_++ % period_ == 0) target_ = rng_.bipolar();
        return smooth_.lp(target_);
    }

private:
    Rng rng_;
    std::size_t period_;
    OnePole smooth_;
    std::size_t k_ = 0;
    float target_ = 0.0f;
};

// A sawtooth voice through two vocal-like formant band-passes, with a little of the
// (darkened) source mixed back in for body.
class Throat {
public:
    Throat() : saw_(Wave::SoftSaw), body_(1200.0), breath_(2500.0) {}
    // The constructor sets no formants, so this has to run before the first next(). The loops
    // below do so on sample 0, then repeat it every 32 samples as the formants move.
    void setFormants(double f1, double f2, double q) {
        f1_.set(f1, q);
        f2_.set(f2, q * 1.2);
    }
    double next(double hz, double breath) {
        // The breath noise joins the saw ahead of the formant filters, so both take on the same
        // vowel colour.
        const double src = saw_.next(hz * kDt) + breath_.lp(float(breath));
        f1_.tick(src);
        f2_.tick(src);
        return f1_.band * f1_.k + 0.6 * f2_.band * f2_.k + 0.15 * body_.lp(float(src));
    }

private:
    Osc saw_;
    OnePole body_, breath_;
    Svf f1_, f2_;
};

}  // namespace

// Idle: 0 is a little three-syllable grumble, 1 a chitter of tiny chirps over a purr.
void makeMonsterIdle(int variant, Pcm& out) {
    if (variant % 2 == 0) {
        Shot shot(0.55);
        Throat throat;
        Wander wobble(0x1D1E, 0.025, 40.0);
        Rng rng(0x1D1F);
        for (std::size_t i = 0; i < shot.size(); ++i) {
            const double t = double(i) * kDt;
            // The formants creep upward through the grumble: over its 0.55 s the first goes from
            // 600 to 765 Hz and the second from 1300 to 1410 Hz.
            if (i % 32 == 0) throat.setFormants(600.0 + 300.0 * t, 1300.0 + 200.0 * t, 5.0);
            const double hz = 150.0 * (1.0 + 0.08 * wobble.next()) * (1.0 + 0.03 * sinTurns(7.0 * t));
            // The gain dips between 1 and 0.55, 28 times a second, which is heard as roughness
            // rather than as separate beats.
            const double growl = 1.0 - 0.45 * (0.5 + 0.5 * sinTurns(28.0 * t));
            // One bump per syllable, given as start and length. The last ends at 0.53 s, just
            // inside the shot.
            const double env = 0.8 * bump(t, 0.0, 0.16) + 0.6 * bump(t, 0.17, 0.13) + bump(t, 0.31, 0.22);
            shot.s[i] = float(throat.next(hz, 0.3 * rng.bipolar()) * growl * env);
        }
        shot.finish(out);
        return;
    }
    Shot shot(0.5);
    Rng rng(0xC417);
    // Two bursts of chirps, each a quick downward FM sweep.
    for (const auto& burst : {std::array<double, 2>{0.0, 0.2}, std::array<double, 2>{0.27, 0.46}}) {
        // The step is redrawn after each chirp and lands between 35 and 55 ms, longer than the
        // longest chirp (25 ms), so chirps don't overlap. Draws share one generator, so reordering
        // them changes the sound.
        for (double at = burst[0]; at < burst[1]; at += 0.045 + rng.range(-0.01, 0.01)) {
            const double seconds = rng.range(0.018, 0.025);
            const double f0 = rng.range(2600.0, 3300.0);
            const double amp = rng.range(0.6, 1.0);
            Osc car(Wave::Sine), mod(Wave::Sine);
            const std::size_t begin = secondsToSamples(at);
            const std::size_t count = secondsToSamples(seconds);
            // With these times a chirp is over by 0.485 s; the bound on the shot's size matters
            // once a burst is moved later or a chirp made longer.
            for (std::size_t k = 0; k < count && begin + k < shot.size(); ++k) {
                const double u = double(k) / double(count);
                // The pitch falls 0.6 of an octave over the chirp: one starting at 3000 Hz ends
                // near 1980 Hz.
                const double inc = f0 * exp2d(-0.6 * u) * kDt;
                const double rasp = 0.12 * mod.next(0.5 * inc);
                shot.s[begin + k] += car.nextPm(inc, rasp) * float(amp * bump(u, 0.0, 1.0));
            }
        }
    }
    Osc purr(Wave::SoftSaw);
    OnePole lp(500.0);
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        const double flutter = 0.6 + 0.4 * sinTurns(24.0 * t);
        // Added to the chirps rather than assigned, and long enough to fill the gap between the
        // two bursts.
        shot.s[i] += lp.lp(purr.next(110.0 * kDt)) * float(0.25 * bump(t, 0.0, 0.5) * flutter);
    }
    shot.finish(out);
}

// Lunge: 0 is a throaty snarl, 1 a bright screech.
void makeMonsterAttack(int variant, Pcm& out) {
    // These lengths match the last points of the envelopes below, where the level reaches zero.
    // Change them together, or the sound is cut off or ends in silence.
    Shot shot(variant % 2 == 0 ? 0.5 : 0.48);
    Rng rng(0xA77A + uint64_t(variant));
    Wander jitter(0xA77B + uint64_t(variant), 0.02, 60.0);
    if (variant % 2 == 0) {
        Throat throat;
        OnePole lpA(4000.0), lpB(4000.0);
        for (std::size_t i = 0; i < shot.size(); ++i) {
            const double t = double(i) * kDt;
            if (i % 32 == 0) {
                throat.setFormants(curveAt(t, {{0.0, 700.0}, {0.08, 1500.0}, {0.3, 1100.0}, {0.5, 800.0}}),
                                   2.2 * curveAt(t, {{0.0, 900.0}, {0.1, 1300.0}, {0.5, 1000.0}}), 3.0);
            }
            const double hz = curveAt(t, {{0.0, 110.0}, {0.06, 190.0}, {0.25, 165.0}, {0.5, 120.0}}) *
                              (1.0 + 0.06 * jitter.next());
            const double rough = 1.0 - 0.5 * (0.5 + 0.5 * sinTurns(38.0 * t));
            const double voice = throat.next(hz, 0.35 * rng.bipolar());
            const double env = curveAt(t, {{0.0, 0.0}, {0.025, 1.0}, {0.28, 0.85}, {0.5, 0.0}});
            // The envelope comes after the clipping, so the snarl stays equally distorted as it
            // fades. The two low-passes soften the harmonics that clipping adds.
            shot.s[i] = lpB.lp(lpA.lp(softClip(float(3.0 * voice * rough)))) * float(env);
        }
    } else {
        Osc car(Wave::Sine), mod(Wave::Sine), vib(Wave::Sine);
        Svf hiss(3000.0, 2.0);
        OnePole lpA(5000.0), lpB(5000.0);
        for (std::size_t i = 0; i < shot.size(); ++i) {
            const double t = double(i) * kDt;
            const double hz = curveAt(t, {{0.0, 650.0}, {0.07, 1150.0}, {0.3, 980.0}, {0.48, 700.0}}) *
                              (1.0 + 0.03 * vib.next(24.0 * kDt)) * (1.0 + 0.02 * jitter.next());
            const double inc = hz * kDt;
            const float tone = car.nextPm(inc, 0.18 * mod.next(1.5 * inc));
            hiss.tick(rng.bipolar());
            const double env = curveAt(t, {{0.0, 0.0}, {0.012, 1.0}, {0.2, 0.8}, {0.48, 0.0}});
            shot.s[i] = lpB.lp(lpA.lp(softClip(float(1.2 * (tone + 0.25 * hiss.band * hiss.k))))) * float(env);
        }
    }
    shot.finish(out);
}

// Tazered: an electric buzz and crackle, and a squeal sliding down as the zap fades.
void makeMonsterDie(Pcm& out) {
    Shot shot(0.65);
    Rng rng(0xDEAD);
    Osc buzz(Wave::SoftSquare), car(Wave::Sine), mod(Wave::Sine), vib(Wave::Sine);
    Svf band(1800.0, 1.5);
    OnePole crackHp(2500.0), crackLp(9000.0);
    Wander jitter(0xDEAE, 0.01, 200.0);
    double spark = 0.0;
    const double sparkMul = decayPerSample(0.003);
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        double zap = 0.0;
        // By 0.3 s the zap's decay is down to about 1.4%, so stopping it here isn't heard.
        if (t < 0.3) {
            // This averages 200 sparks a second. A new spark replaces the old level instead of
            // adding to it, so the level never passes 1.
            if (rng.unit() < 200.0 * kDt) spark = 0.5 + 0.5 * rng.unit();
            spark *= sparkMul;
            band.tick(buzz.next(70.0 * kDt) * (1.0 + 0.4 * jitter.next()));
            zap = (0.6 * crackLp.lp(crackHp.hp(rng.bipolar())) * spark + 0.7 * band.band * band.k) * expd(-t / 0.07);
        }
        double squeal = 0.0;
        if (t >= 0.03) {
            const double u = (t - 0.03) / 0.62;
            // The slide starts gently and steepens: 1700 Hz at first, about 760 Hz halfway, about
            // 170 Hz at the end. The vibrato reaches its full 3% a third of the way through.
            const double hz = 1700.0 * exp2d(-3.3 * u * (0.4 + 0.6 * u)) *
                              (1.0 + 0.03 * std::min(1.0, 3.0 * u) * vib.next(9.0 * kDt));
            const double inc = hz * kDt;
            squeal = car.nextPm(inc, 0.1 * mod.next(2.0 * inc)) *
                     curveAt(t, {{0.03, 0.0}, {0.05, 1.0}, {0.38, 0.8}, {0.65, 0.0}});
        }
        shot.s[i] = float(zap + 0.55 * squeal);
    }
    shot.finish(out, 0.001);
}

// Menu presses: a soft FM "plink" on four neighbouring notes, with a faint tactile tick.
void makeKeyboard(int variant, Pcm& out) {
    static constexpr std::array<double, 4> kNotes = {79, 81, 83, 86};
    const std::size_t v = std::size_t(variant) % kNotes.size();
    Shot shot(0.08);
    Osc car(Wave::Sine), mod(Wave::Sine);
    OnePole lp(6000.0);
    const double inc = midiToHz(kNotes[v]) * kDt;
    // Alternating the modulator ratio gives neighbouring notes a different timbre as well as a
    // different pitch.
    const double ratio = v % 2 == 0 ? 2.0 : 3.0;
    for (std::size_t i = 0; i < shot.size(); ++i) {
        const double t = double(i) * kDt;
        // The modulation fades twice as fast as the note, so a bright attack settles into a nearly
        // pure sine.
        const double index = 0.16 * expd(-t / 0.01);
        const float x = car.nextPm(inc, index * mod.next(ratio * inc));
        shot.s[i] = lp.lp(x * float(std::min(1.0, t / 0.0015) * expd(-t / 0.02)));
    }
    // This has to follow the loop, which assigns its samples and would wipe out a tick added
    // earlier.
    addNoiseBurst(shot, 0.0, 0.25, 0.0008, 200.0, 3000.0, 0x4B0 + v);
    shot.finish(out, 0.0005, 0.01);
}

// Tiny monster footsteps: a muffled tick with a small body.
void makeStep(int variant, Pcm& out) {
    static constexpr std::array<double, 3> kBody = {520, 610, 450};
    const std::size_t v = std::size_t(variant) % kBody.size();
    Shot shot(0.05);
    addNoiseBurst(shot, 0.0, 0.6, 0.0015, 150.0, 2500.0, 0x57E9 + v);
    addPartial(shot, 0.0, kBody[v], 0.7, 0.008);
    // The 2.3 ratio is off the harmonic series, so the step sounds like a knock rather than a
    // note: 520 Hz pairs with 1196 Hz, which dies away twice as fast.
    addPartial(shot, 0.0, kBody[v] * 2.3, 0.2, 0.004);
    shot.finish(out, 0.0005, 0.01);
}

}  // namespace halvo::synth
