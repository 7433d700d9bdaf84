#include "assets/synth_music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "assets/synth_dsp.h"

namespace halvo::synth {

// ---------------------------------------------------------------------------------------
// Instruments

namespace {

// Attack (linear), decay toward sustain (exponential), release (linear to exactly zero).
class Adsr {
public:
    Adsr(double attack, double decayTau, double sustain, std::size_t gate, double release)
        : attack_(std::max<std::size_t>(1, secondsToSamples(attack))),
          decayMul_(decayPerSample(decayTau)),
          sustain_(sustain),
          gate_(gate),
          release_(std::max<std::size_t>(1, secondsToSamples(release))),
          attackStep_(1.0 / double(attack_)) {}
    std::size_t length() const { return gate_ + release_; }
    float next() {
        if (k_ < gate_) {
            if (k_ < attack_) {
                level_ += attackStep_;
            } else {
                level_ = sustain_ + (level_ - sustain_) * decayMul_;
            }
        } else {
            if (k_ == gate_) releaseStep_ = level_ / double(release_);
            level_ -= releaseStep_;
        }
        ++k_;
        return float(level_);
    }

private:
    std::size_t attack_;
    double decayMul_;
    double sustain_;
    std::size_t gate_;
    std::size_t release_;
    double attackStep_;
    double releaseStep_ = 0.0;
    std::size_t k_ = 0;
    double level_ = 0.0;
};

// The dry mix and both effect sends, interleaved per frame so a voice touches one stream.
constexpr std::size_t kLeft = 0, kRight = 1, kReverb = 2, kDelay = 3, kStreams = 4;

struct Sends {
    std::array<float, 4> gain;  // left, right, reverb, delay
};

Sends panned(float pan, float gain, float reverb, float delay) {
    const double a = 0.125 * (double(pan) + 1.0);  // equal-power law, in turns
    return {{float(cosTurns(a)) * gain, float(sinTurns(a)) * gain, reverb * gain, delay * gain}};
}

// A voice placed in the loop. The loop is mixed a block of frames at a time, so a voice
// lives across blocks: each adds its next samples to the frames of the block it covers.
class Placed {
public:
    virtual ~Placed() = default;
    // Adds the next `count` samples into `frames` (kStreams floats each).
    virtual void mix(float* frames, std::size_t count) = 0;
    // Runs `count` samples on without adding them, to join the loop part-way through.
    virtual void skip(std::size_t count) = 0;
};

// A mono voice through its sends.
template <class Voice>
class MonoPlaced final : public Placed {
public:
    MonoPlaced(Voice voice, const Sends& s) : voice_(voice), gain_(s.gain) {}
    void mix(float* f, std::size_t count) override {
        const std::array<float, 4> g = gain_;
        for (std::size_t k = 0; k < count; ++k, f += kStreams) {
            const float x = voice_();
            for (std::size_t c = 0; c < 4; ++c) f[c] += x * g[c];
        }
    }
    void skip(std::size_t count) override {
        for (; count > 0; --count) voice_();
    }

private:
    Voice voice_;
    std::array<float, 4> gain_;
};

// A voice that makes its own stereo image.
template <class Voice>
class StereoPlaced final : public Placed {
public:
    StereoPlaced(Voice voice, float gain, float reverb) : voice_(voice), gain_(gain), reverb_(reverb) {}
    void mix(float* f, std::size_t count) override {
        float a = 0.0f, b = 0.0f;
        for (std::size_t k = 0; k < count; ++k, f += kStreams) {
            voice_(a, b);
            f[kLeft] += a * gain_;
            f[kRight] += b * gain_;
            f[kReverb] += (a + b) * (reverb_ * gain_);
        }
    }
    void skip(std::size_t count) override {
        float a = 0.0f, b = 0.0f;
        for (; count > 0; --count) voice_(a, b);
    }

private:
    Voice voice_;
    float gain_, reverb_;
};

template <class Voice>
std::unique_ptr<Placed> mono(Voice voice, const Sends& s) {
    return std::make_unique<MonoPlaced<Voice>>(voice, s);
}

template <class Voice>
std::unique_ptr<Placed> stereo(Voice voice, float gain, float reverb) {
    return std::make_unique<StereoPlaced<Voice>>(voice, gain, reverb);
}

// The tune: a pulse and a sine in unison, a scoop into each note and a vibrato that grows.
struct LeadVoice {
    LeadVoice(double hz, std::size_t gate, Wave wave)
        : env(0.012, 0.18, 0.72, gate, 0.09), pulse(wave), sine(Wave::Sine), vib(Wave::Sine, 0.75), inc(hz * kDt),
          lp(3600.0) {}
    // Pitch moves slowly (a scoop and a vibrato), so it is updated every kControl samples.
    static constexpr std::size_t kControl = 16;
    float operator()() {
        if (k % kControl == 0) {
            const double t = double(k) * kDt;
            const double depth = std::clamp((t - 0.18) * 3.0, 0.0, 1.0) * 0.16;
            step = toPhase(inc * smallBend(scoop + depth * vib.next(kControl * 5.3 * kDt)));
            scoop *= scoopMul;
        }
        ++k;
        const float x = 0.68f * pulse.step(step) + 0.42f * sine.step(step);
        return lp.lp(x) * env.next();
    }
    Adsr env;
    Osc pulse, sine, vib;
    double inc;
    OnePole lp;
    std::size_t k = 0;
    uint32_t step = 0;
    double scoop = -0.9;  // semitones; the little upward scoop that makes it sound "robotic"
    double scoopMul = decayPerSample(0.022 / kControl);
};

// A short FM bell: the modulator's brightness dies away faster than the tone.
struct BellVoice {
    BellVoice(double hz, double seconds) : env(0.001, 0.55, 0.0, secondsToSamples(seconds), 0.08),
          car(Wave::Sine), mod(Wave::Sine), inc(toPhase(hz * kDt)), modInc(toPhase(3.0 * hz * kDt)) {}
    float operator()() {
        index *= indexMul;
        const double m = (index + 0.015) * mod.step(modInc);
        return car.stepPm(inc, m) * env.next();
    }
    Adsr env;
    Osc car, mod;
    uint32_t inc, modInc;
    double index = 0.3;
    double indexMul = decayPerSample(0.16);
};

// The notes struck together on one instrument: they share an envelope and are summed
// before any shared processing, which is much cheaper than separate voices.
constexpr std::size_t kMaxChord = 6;

struct ChordNotes {
    ChordNotes(const NoteEvent* notes, std::size_t count, const Song& song, float gain) : size(count) {
        for (std::size_t j = 0; j < count; ++j) {
            inc[j] = midiToHz(notes[j].midi + song.transpose) * kDt;
            const double a = 0.125 * (double(notes[j].pan) + 1.0);
            left[j] = float(cosTurns(a)) * notes[j].velocity * gain;
            right[j] = float(sinTurns(a)) * notes[j].velocity * gain;
        }
    }
    std::size_t size;
    std::array<double, kMaxChord> inc{};  // turns per sample
    std::array<float, kMaxChord> left{}, right{};
};

// Electric piano: each note crossfades from a bright phase-modulated cycle to a sine as
// it decays, the way an FM tine loses its bark.
struct EPianoChord {
    EPianoChord(const ChordNotes& notes, std::size_t gate)
        : notes(notes), env(0.002, 0.9, 0.0, gate, 0.12), sine(wavetable(Wave::Sine)), tine(wavetable(Wave::Tine)) {
        for (std::size_t j = 0; j < notes.size; ++j) inc[j] = toPhase(notes.inc[j]);
    }
    void operator()(float& l, float& r) {
        bright *= brightMul;
        const float w = float(bright) + 0.12f;
        float sl = 0.0f, sr = 0.0f;
        for (std::size_t j = 0; j < notes.size; ++j) {
            const float a = sine.at(phase[j]);
            const float x = a + w * (tine.at(phase[j]) - a);
            sl += x * notes.left[j];
            sr += x * notes.right[j];
            phase[j] += inc[j];
        }
        const float e = env.next();
        l = sl * e;
        r = sr * e;
    }
    ChordNotes notes;
    Adsr env;
    const Wavetable& sine;
    const Wavetable& tine;
    std::array<uint32_t, kMaxChord> phase{}, inc{};
    double bright = 0.88;
    double brightMul = decayPerSample(0.22);
};

// A soft bed: two saws a few cents apart per note, one per side. The saw table is already
// mellow, so the bed needs no filter of its own.
struct PadChord {
    PadChord(const ChordNotes& notes, std::size_t gate, Rng rng)
        : notes(notes), env(0.35, 1.0, 1.0, gate, 0.5), saw(wavetable(Wave::SoftSaw)) {
        for (std::size_t j = 0; j < notes.size; ++j) {
            phaseA[j] = uint32_t(rng.next());
            phaseB[j] = uint32_t(rng.next());
            incA[j] = toPhase(notes.inc[j] * 1.0041);
            incB[j] = toPhase(notes.inc[j] * 0.9959);
        }
    }
    void operator()(float& l, float& r) {
        float a = 0.0f, b = 0.0f;
        for (std::size_t j = 0; j < notes.size; ++j) {
            a += saw.at(phaseA[j]) * notes.left[j];
            b += saw.at(phaseB[j]) * notes.right[j];
            phaseA[j] += incA[j];
            phaseB[j] += incB[j];
        }
        const float e = env.next();
        l = a * e;
        r = b * e;
    }
    ChordNotes notes;
    Adsr env;
    const Wavetable& saw;
    std::array<uint32_t, kMaxChord> phaseA{}, phaseB{}, incA{}, incB{};
};

// Saw and sine through two low-passes whose cutoff falls after each attack: a round pluck.
struct BassVoice {
    BassVoice(double hz, std::size_t gate, double bright)
        : env(0.004, 0.35, 0.65, gate, 0.05), saw(Wave::BassSaw), sub(Wave::Sine), inc(toPhase(hz * kDt)),
          low(180.0 + hz), peak(bright) {}
    float operator()() {
        if ((k++ & 15) == 0) {
            const double c = low + peak * sweep;
            lp1.setCutoff(c);
            lp2.setCutoff(c);
        }
        sweep *= sweepMul;
        const float x = 0.6f * saw.step(inc) + 0.65f * sub.step(inc);
        return lp2.lp(lp1.lp(x)) * env.next();
    }
    Adsr env;
    Osc saw, sub;
    uint32_t inc;
    double low, peak;
    OnePole lp1, lp2;
    std::size_t k = 0;
    double sweep = 1.0;
    double sweepMul = decayPerSample(0.09);
};

// A short square-ish note with a closing filter, for arpeggios.
struct PluckVoice {
    PluckVoice(double hz, std::size_t gate, Wave wave)
        : env(0.002, 0.13, 0.0, gate, 0.04), osc(wave), inc(toPhase(hz * kDt)) {}
    float operator()() {
        if ((k++ & 15) == 0) lp.setCutoff(500.0 + 3200.0 * sweep);
        sweep *= sweepMul;
        return lp.lp(osc.step(inc)) * env.next();
    }
    Adsr env;
    Osc osc;
    uint32_t inc;
    OnePole lp;
    std::size_t k = 0;
    double sweep = 1.0;
    double sweepMul = decayPerSample(0.05);
};

// A sine dropping fast in pitch, with a tiny noise click at the front.
struct KickVoice {
    explicit KickVoice(double tau) : sine(Wave::Sine), ampMul(decayPerSample(tau)) {}
    static constexpr double kSeconds = 0.38;
    float operator()() {
        const double f = 44.0 + 105.0 * pitch;
        pitch *= pitchMul;
        amp *= ampMul;
        click *= clickMul;
        const float body = sine.next(f * kDt) * float(amp) + clickLp.lp(rng.bipolar()) * float(click);
        return softClip(1.4f * body);
    }
    Osc sine;
    double pitch = 1.0, pitchMul = decayPerSample(0.032);
    double amp = 1.0, ampMul;
    double click = 0.35, clickMul = decayPerSample(0.002);
    OnePole clickLp{3500.0};
    Rng rng{0x4B1C};
};

// A short tone for the body and filtered noise for the snares.
struct SnareVoice {
    explicit SnareVoice(uint64_t seed) : rng(seed), tone(Wave::Sine) {}
    static constexpr double kSeconds = 0.26;
    float operator()() {
        toneAmp *= toneMul;
        noiseAmp *= noiseMul;
        const float n = lp.lp(hp.hp(rng.bipolar()));
        return tone.next(185.0 * kDt) * float(toneAmp) + n * float(noiseAmp);
    }
    Rng rng;
    Osc tone;
    OnePole hp{1100.0}, lp{7500.0};
    double toneAmp = 0.55, toneMul = decayPerSample(0.04);
    double noiseAmp = 0.9, noiseMul = decayPerSample(0.07);
};

// Three quick bursts and a short tail through a band-pass: a soft hand clap.
struct ClapVoice {
    explicit ClapVoice(uint64_t seed) : rng(seed), bp(1500.0, 1.1) {}
    static constexpr double kSeconds = 0.22;
    float operator()() {
        // Each burst restarts the fast envelope; the tail joins with the last one.
        if (k == 0 || k == kBurst || k == 2 * kBurst) burst = 1.0;
        if (k == 2 * kBurst) tail = 0.5;
        ++k;
        const double e = burst + tail;
        burst *= burstMul;
        tail *= tailMul;
        bp.tick(rng.bipolar());
        return float(bp.band * bp.k * e);
    }
    static constexpr std::size_t kBurst = 397;  // 9 ms
    Rng rng;
    Svf bp;
    std::size_t k = 0;
    double burst = 0.0, burstMul = decayPerSample(0.004);
    double tail = 0.0, tailMul = decayPerSample(0.055);
};

// High-passed noise with a quick envelope: hi-hats and shaker.
struct NoiseHitVoice {
    NoiseHitVoice(uint64_t seed, double hz, double attack, double tau)
        : rng(seed), hp1(hz), hp2(hz), attackSamples(std::max<std::size_t>(1, secondsToSamples(attack))),
          mul(decayPerSample(tau)) {}
    float operator()() {
        const float x = hp2.hp(hp1.hp(rng.bipolar()));
        float g;
        if (k < attackSamples) {
            g = float(k) / float(attackSamples);
        } else {
            amp *= mul;
            g = float(amp);
        }
        ++k;
        return x * g;
    }
    Rng rng;
    OnePole hp1, hp2;
    std::size_t attackSamples;
    double mul;
    double amp = 1.0;
    std::size_t k = 0;
};

// A sine falling to its pitch, the robot chirp.
struct BlipVoice {
    explicit BlipVoice(double hz) : osc(Wave::Sine), hz(hz) {}
    static constexpr double kSeconds = 0.1;
    float operator()() {
        const double f = hz * (1.0 + 1.3 * fall);
        fall *= fallMul;
        amp *= ampMul;
        return osc.next(f * kDt) * float(amp);
    }
    Osc osc;
    double hz;
    double fall = 1.0, fallMul = decayPerSample(0.02);
    double amp = 1.0, ampMul = decayPerSample(0.03);
};

// The tail of a decaying voice fades out linearly over its last samples.
template <class Voice>
struct Faded {
    Faded(Voice v, std::size_t total, std::size_t fade)
        : voice(v), fadeFrom(total - std::min(total, fade)), step(1.0f / float(std::max<std::size_t>(1, fade))) {}
    float operator()() {
        const float x = voice();
        if (k++ < fadeFrom) return x;
        gain = std::max(0.0f, gain - step);
        return x * gain;
    }
    Voice voice;
    std::size_t fadeFrom;
    float step;
    float gain = 1.0f;
    std::size_t k = 0;
};

// A voice ready to mix, and how many samples it lasts.
struct Made {
    std::unique_ptr<Placed> voice;
    std::size_t length = 0;
};

template <class Voice>
Made faded(double seconds, const Sends& s, Voice v) {
    const std::size_t total = secondsToSamples(seconds);
    return {mono(Faded<Voice>(v, total, secondsToSamples(0.015)), s), total};
}

template <class Voice>
Made enveloped(std::unique_ptr<Placed> placed, const Voice& voice) {
    return {std::move(placed), voice.env.length()};
}

// The voice of one event, or for the chord instruments of a group struck together.
Made makeVoice(const NoteEvent* group, std::size_t count, const Song& song, uint64_t seed) {
    const NoteEvent& e = group[0];
    const double beat = song.beatSeconds();
    const std::size_t gate = std::max<std::size_t>(1, secondsToSamples(e.beats * beat));
    const double hz = midiToHz(e.midi + song.transpose);
    const float level = song.levels[std::size_t(e.instrument)];
    const float v = e.velocity * level;
    switch (e.instrument) {
        case Instrument::Lead:
        case Instrument::Pluck: {
            const Wave wave = song.driving ? Wave::Hollow : Wave::SoftSquare;
            if (e.instrument == Instrument::Lead) {
                LeadVoice voice(hz, gate, wave);
                return enveloped(mono(voice, panned(e.pan, 0.34f * v, 0.22f, 0.32f)), voice);
            }
            PluckVoice voice(hz, gate, wave);
            return enveloped(mono(voice, panned(e.pan, 0.2f * v, 0.2f, 0.28f)), voice);
        }
        case Instrument::Bell: {
            BellVoice voice(hz, 0.7);
            return enveloped(mono(voice, panned(e.pan, 0.25f * v, 0.5f, 0.15f)), voice);
        }
        case Instrument::EPiano: {
            EPianoChord voice(ChordNotes(group, count, song, 0.17f * level), gate);
            return enveloped(stereo(voice, 1.0f, 0.3f), voice);
        }
        case Instrument::Pad: {
            // Width comes from the detuned sides; the notes themselves sit in the middle.
            PadChord voice(ChordNotes(group, count, song, 0.068f * level), gate, Rng(seed));
            return enveloped(stereo(voice, 1.0f, 0.45f), voice);
        }
        case Instrument::Bass: {
            BassVoice voice(hz, gate, song.driving ? 1400.0 : 700.0);
            return enveloped(mono(voice, panned(0.0f, 0.42f * v, 0.0f, 0.0f)), voice);
        }
        case Instrument::Kick:
            return faded(KickVoice::kSeconds, panned(0.0f, 0.62f * v, 0.0f, 0.0f),
                         KickVoice(song.driving ? 0.2 : 0.15));
        case Instrument::Snare:
            return faded(SnareVoice::kSeconds, panned(e.pan, 0.3f * v, 0.3f, 0.0f), SnareVoice(seed));
        case Instrument::Clap:
            return faded(ClapVoice::kSeconds, panned(e.pan, 1.2f * v, 0.4f, 0.0f), ClapVoice(seed));
        case Instrument::HatClosed:
            return faded(0.08, panned(e.pan, 0.5f * v, 0.05f, 0.0f), NoiseHitVoice(seed, 7000.0, 0.0005, 0.02));
        case Instrument::HatOpen:
            return faded(0.32, panned(e.pan, 0.35f * v, 0.1f, 0.0f), NoiseHitVoice(seed, 6500.0, 0.001, 0.11));
        case Instrument::Shaker:
            return faded(0.09, panned(e.pan, 0.25f * v, 0.05f, 0.0f), NoiseHitVoice(seed, 4500.0, 0.006, 0.03));
        case Instrument::Blip:
            return faded(BlipVoice::kSeconds, panned(e.pan, 0.19f * v, 0.3f, 0.4f), BlipVoice(hz));
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Effects

// A tiny constant fed into the recirculating effects: in quiet passages their decaying
// tails would otherwise sink into denormal floats, which are very slow to compute with.
// The final DC blocker removes it.
constexpr float kAntiDenormal = 1e-20f;
// For the DC blocker, whose output decays to zero in silence whatever constant it is fed.
float flushTiny(float x) { return std::fabs(x) < 1e-20f ? 0.0f : x; }

// A small feedback-delay-network reverb with damped lines and input diffusion, run at half
// the sample rate (its damping keeps it far below that Nyquist) to halve its cost. All six
// delays live in power-of-two rings sharing one write position, so indexing is a mask.
class Reverb {
public:
    static constexpr double kRate = kSampleRate / 2.0;
    Reverb(double rt60, double dampHz) : ring_(kRing * 6, 0.0f) {
        for (std::size_t i = 0; i < 4; ++i) {
            gains_[i] = float(dbToGain(-60.0 * double(kLines[i]) / (rt60 * kRate)));
            damp_[i].a = float(1.0 - expd(-kTwoPi * dampHz / kRate));
        }
    }
    void tick(float in, float& outL, float& outR) {
        const std::size_t w = pos_;
        pos_ = (pos_ + 1) & kMask;
        float x = in + kAntiDenormal;
        for (std::size_t i = 0; i < 2; ++i) {
            float* d = ring_.data() + (4 + i) * kRing;
            const float delayed = d[(w - kDiffusers[i]) & kMask];
            const float v = x + 0.6f * delayed;
            x = delayed - 0.6f * v;
            d[w] = v;
        }
        std::array<float, 4> y;
        for (std::size_t i = 0; i < 4; ++i) y[i] = damp_[i].lp(ring_[i * kRing + ((w - kLines[i]) & kMask)]);
        const std::array<float, 4> h = {
            0.5f * (y[0] + y[1] + y[2] + y[3]), 0.5f * (y[0] - y[1] + y[2] - y[3]),
            0.5f * (y[0] + y[1] - y[2] - y[3]), 0.5f * (y[0] - y[1] - y[2] + y[3])};
        ring_[0 * kRing + w] = x + gains_[0] * h[0];
        ring_[1 * kRing + w] = -x + gains_[1] * h[1];
        ring_[2 * kRing + w] = x + gains_[2] * h[2];
        ring_[3 * kRing + w] = -x + gains_[3] * h[3];
        outL = y[0] + 0.6f * y[2];
        outR = y[1] + 0.6f * y[3];
    }

private:
    static constexpr std::size_t kRing = 2048, kMask = kRing - 1;
    // 33-58 ms lines and 8 and 3 ms diffusers, in half-rate samples.
    static constexpr std::array<std::size_t, 4> kLines = {719, 881, 1039, 1277};
    static constexpr std::array<std::size_t, 2> kDiffusers = {173, 59};
    std::vector<float> ring_;
    std::array<float, 4> gains_{};
    std::array<OnePole, 4> damp_;
    std::size_t pos_ = 0;
};

// Echo bouncing left then right, darker on every repeat.
class PingPong {
public:
    PingPong(std::size_t delay, float feedback, double dampHz) : delay_(std::max<std::size_t>(1, delay)),
          feedback_(feedback), damp_(dampHz) {
        while (size_ <= delay_) size_ *= 2;
        left_.assign(size_, 0.0f);
        right_.assign(size_, 0.0f);
    }
    void tick(float in, float& outL, float& outR) {
        const std::size_t mask = size_ - 1;
        const std::size_t r = (pos_ - delay_) & mask;
        outL = left_[r];
        outR = right_[r];
        left_[pos_] = in + kAntiDenormal + feedback_ * damp_.lp(outR);
        right_[pos_] = outL;
        pos_ = (pos_ + 1) & mask;
    }

private:
    std::size_t delay_;
    std::size_t size_ = 1;
    std::vector<float> left_, right_;
    float feedback_;
    OnePole damp_;
    std::size_t pos_ = 0;
};

// The effects and the DC blocker after them, run over the dry frames in the loop's order.
class Effects {
public:
    explicit Effects(const Song& song)
        : reverb_(song.reverbSeconds, 5200.0),
          echo_(secondsToSamples(song.delayBeats * song.beatSeconds()), song.delayFeedback, 3800.0),
          delayReturn_(song.delayReturn), reverbReturn_(song.reverbReturn) {}
    // Takes the next dry frame; gives the finished stereo frame.
    void tick(const float* f, float& outL, float& outR) {
        float el, er, wl, wr;
        echo_.tick(f[kDelay], el, er);
        send_ += f[kReverb] + 0.25f * (el + er);
        // Half-rate reverb: two frames of input per tick, output interpolated back up. With an
        // even number of frames in the loop (both pieces have) the pairing is periodic too.
        if (step_++ & 1) {
            float nl, nr;
            reverb_.tick(0.5f * send_, nl, nr);
            send_ = 0.0f;
            wl = 0.5f * (heldL_ + nl);
            wr = 0.5f * (heldR_ + nr);
            heldL_ = nl;
            heldR_ = nr;
        } else {
            wl = heldL_;
            wr = heldR_;
        }
        const float l = f[kLeft] + delayReturn_ * el + reverbReturn_ * wl;
        const float rr = f[kRight] + delayReturn_ * er + reverbReturn_ * wr;
        yl_ = flushTiny(l - xl_ + kPole * yl_);
        xl_ = l;
        yr_ = flushTiny(rr - xr_ + kPole * yr_);
        xr_ = rr;
        outL = yl_;
        outR = yr_;
    }

private:
    static constexpr float kPole = 0.9985f;  // of the DC blocker
    Reverb reverb_;
    PingPong echo_;
    float delayReturn_, reverbReturn_;
    std::size_t step_ = 0;
    float send_ = 0.0f, heldL_ = 0.0f, heldR_ = 0.0f;
    float xl_ = 0.0f, yl_ = 0.0f, xr_ = 0.0f, yr_ = 0.0f;
};

// Where every voice of a song lies in its loop. A voice that runs past the end goes on at
// the start, so it covers one stretch of the loop per lap it reaches into.
struct Score {
    struct Voice {
        std::size_t first, count;  // its events
        uint64_t seed;
    };
    // The stretch [from, to) of the loop that one lap of a voice covers, and which of the
    // voice's samples falls on `from`.
    struct Stretch {
        std::size_t voice;
        std::size_t from, to;
        std::size_t offset;
    };

    explicit Score(const Song& song) : song(song), frames(songFrames(song)) {
        const std::vector<NoteEvent>& ev = song.events;
        for (std::size_t i = 0; i < ev.size();) {
            std::size_t j = i + 1;
            if (ev[i].instrument == Instrument::EPiano || ev[i].instrument == Instrument::Pad) {
                while (j < ev.size() && j - i < kMaxChord && ev[j].instrument == ev[i].instrument &&
                       ev[j].beat == ev[i].beat && ev[j].beats == ev[i].beats) {
                    ++j;
                }
            }
            const Voice voice{i, j - i, Rng(0x6D75736963ull + i).next()};
            const std::size_t length = make(voice).length;
            const std::size_t start = frames == 0 ? 0 : secondsToSamples(ev[i].beat * song.beatSeconds()) % frames;
            // Laps in order, so that where a voice meets itself its samples add up in time order.
            for (std::size_t lap = 0; frames > 0 && start + length > lap * frames; ++lap) {
                const std::size_t from = lap == 0 ? start : 0;
                stretches.push_back({voices.size(), from, std::min(start + length - lap * frames, frames),
                                     from + lap * frames - start});
            }
            voices.push_back(voice);
            i = j;
        }
        byStart.resize(stretches.size());
        for (std::size_t k = 0; k < byStart.size(); ++k) byStart[k] = k;
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&](std::size_t a, std::size_t b) { return stretches[a].from < stretches[b].from; });
    }
    Made make(const Voice& v) const { return makeVoice(&song.events[v.first], v.count, song, v.seed); }

    const Song& song;
    std::size_t frames;
    std::vector<Voice> voices;
    std::vector<Stretch> stretches;  // by voice and lap: the order their samples are added in
    std::vector<std::size_t> byStart;  // the stretches by where they begin
};

// Mixes the dry loop one block after another from a given frame, each voice alive only
// while it sounds. Every frame's sum is made in the score's order, as if the voices were
// added one whole voice after another, so the sound does not depend on the blocks.
class DryMix {
public:
    DryMix(const Score& score, std::size_t from) : score_(score), at_(from) {}
    // The next `count` frames into `out`, kStreams floats each.
    void render(float* out, std::size_t count) {
        const std::size_t a = at_, b = at_ + count;
        std::fill(out, out + kStreams * count, 0.0f);
        std::erase_if(live_, [&](const Live& l) { return score_.stretches[l.stretch].to <= a; });
        for (; next_ < score_.byStart.size(); ++next_) {
            const std::size_t k = score_.byStart[next_];
            const Score::Stretch& s = score_.stretches[k];
            if (s.from >= b) break;
            if (s.to <= a) continue;
            Live live{k, score_.make(score_.voices[s.voice]).voice};
            live.voice->skip(s.offset + (std::max(a, s.from) - s.from));
            auto at = std::lower_bound(live_.begin(), live_.end(), k,
                                       [](const Live& l, std::size_t key) { return l.stretch < key; });
            live_.insert(at, std::move(live));
        }
        for (Live& l : live_) {
            const Score::Stretch& s = score_.stretches[l.stretch];
            const std::size_t p = std::max(a, s.from);
            l.voice->mix(out + kStreams * (p - a), std::min(b, s.to) - p);
        }
        at_ = b;
    }

private:
    struct Live {
        std::size_t stretch;
        std::unique_ptr<Placed> voice;
    };
    const Score& score_;
    std::size_t at_;
    std::size_t next_ = 0;    // the first stretch in byStart not yet begun
    std::vector<Live> live_;  // in the score's order
};

// Runs the finished loop past sink(frame, left, right), frame by frame. The effects run
// over the loop's last seconds first, so their state on entering the first frame is exactly
// what the loop's end leaves behind: the tails wrap around.
template <class Sink>
void streamLoop(const Score& score, std::size_t blockFrames, Sink sink) {
    const std::size_t n = score.frames;
    const std::size_t prime = std::min(n, secondsToSamples(3.0));
    Effects effects(score.song);
    std::vector<float> block(kStreams * std::max<std::size_t>(1, blockFrames));
    auto run = [&](std::size_t from, std::size_t to, bool keep) {
        DryMix dry(score, from);
        for (std::size_t at = from; at < to;) {
            const std::size_t count = std::min(blockFrames, to - at);
            dry.render(block.data(), count);
            for (std::size_t k = 0; k < count; ++k) {
                float l, r;
                effects.tick(&block[kStreams * k], l, r);
                if (keep) sink(at + k, l, r);
            }
            at += count;
        }
    };
    run(n - prime, n, false);
    run(0, n, true);
}

}  // namespace

std::size_t songFrames(const Song& song) { return secondsToSamples(song.totalBeats() * song.beatSeconds()); }

void renderSong(const Song& song, int16_t* out, std::size_t blockFrames) {
    // The loop is made twice, a block at a time, rather than kept whole in floats: once for
    // its peak, once to write it at the gain that peak asks for.
    const Score score(song);
    blockFrames = std::max<std::size_t>(1, blockFrames);
    float peak = 0.0f;
    streamLoop(score, blockFrames, [&](std::size_t, float l, float r) {
        peak = std::max(peak, std::fabs(l));
        peak = std::max(peak, std::fabs(r));
    });
    const float gain = peakGain(peak);
    streamLoop(score, blockFrames, [&](std::size_t i, float l, float r) {
        out[2 * i] = quantise(l * gain);
        out[2 * i + 1] = quantise(r * gain);
    });
}

void renderSong(const Song& song, Pcm& out) {
    out.sampleRate = kSampleRate;
    out.channels = 2;
    out.samples.assign(2 * songFrames(song), 0);
    renderSong(song, out.samples.data());
}

}  // namespace halvo::synth
