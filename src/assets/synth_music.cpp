#include "assets/synth_music.h"

#include <algorithm>
#include <array>
#include <cmath>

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
struct Bus {
    static constexpr std::size_t kLeft = 0, kRight = 1, kReverb = 2, kDelay = 3;
    explicit Bus(std::size_t frames) : n(frames), frames(4 * frames) {}
    float* frame(std::size_t i) { return frames.data() + 4 * i; }
    std::size_t n;
    std::vector<float> frames;
};

struct Sends {
    std::array<float, 4> gain;  // left, right, reverb, delay
};

Sends panned(float pan, float gain, float reverb, float delay) {
    const double a = 0.125 * (double(pan) + 1.0);  // equal-power law, in turns
    return {{float(cosTurns(a)) * gain, float(sinTurns(a)) * gain, reverb * gain, delay * gain}};
}

// Mixes a mono voice into the loop, wrapping past the end back to the start. The voice is
// taken by value so its state stays local to the loop.
template <class Voice>
void play(Bus& bus, std::size_t start, std::size_t count, const Sends& s, Voice voice) {
    std::size_t i = start % bus.n;
    const std::array<float, 4> g = s.gain;
    while (count > 0) {
        const std::size_t run = std::min(count, bus.n - i);
        float* f = bus.frame(i);
        for (std::size_t k = 0; k < run; ++k, f += 4) {
            const float x = voice();
            for (std::size_t c = 0; c < 4; ++c) f[c] += x * g[c];
        }
        count -= run;
        i = 0;
    }
}

// The same for a voice that makes its own stereo image.
template <class Voice>
void playStereo(Bus& bus, std::size_t start, std::size_t count, float gain, float reverb, Voice voice) {
    std::size_t i = start % bus.n;
    float a = 0.0f, b = 0.0f;
    while (count > 0) {
        const std::size_t run = std::min(count, bus.n - i);
        float* f = bus.frame(i);
        for (std::size_t k = 0; k < run; ++k, f += 4) {
            voice(a, b);
            f[Bus::kLeft] += a * gain;
            f[Bus::kRight] += b * gain;
            f[Bus::kReverb] += (a + b) * (reverb * gain);
        }
        count -= run;
        i = 0;
    }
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

template <class Voice>
void playFaded(Bus& bus, std::size_t start, double seconds, const Sends& s, Voice v) {
    const std::size_t total = secondsToSamples(seconds);
    play(bus, start, total, s, Faded<Voice>(v, total, secondsToSamples(0.015)));
}

// Renders one event, or for the chord instruments a group struck together.
void renderEvents(const NoteEvent* group, std::size_t count, const Song& song, Bus& bus, uint64_t seed) {
    const NoteEvent& e = group[0];
    const double beat = song.beatSeconds();
    const std::size_t start = secondsToSamples(e.beat * beat);
    const std::size_t gate = std::max<std::size_t>(1, secondsToSamples(e.beats * beat));
    const double hz = midiToHz(e.midi + song.transpose);
    const float level = song.levels[std::size_t(e.instrument)];
    const float v = e.velocity * level;
    switch (e.instrument) {
        case Instrument::Lead:
        case Instrument::Pluck: {
            const bool lead = e.instrument == Instrument::Lead;
            const Wave wave = song.driving ? Wave::Hollow : Wave::SoftSquare;
            if (lead) {
                LeadVoice voice(hz, gate, wave);
                play(bus, start, voice.env.length(), panned(e.pan, 0.34f * v, 0.22f, 0.32f), voice);
            } else {
                PluckVoice voice(hz, gate, wave);
                play(bus, start, voice.env.length(), panned(e.pan, 0.2f * v, 0.2f, 0.28f), voice);
            }
            break;
        }
        case Instrument::Bell: {
            BellVoice voice(hz, 0.7);
            play(bus, start, voice.env.length(), panned(e.pan, 0.25f * v, 0.5f, 0.15f), voice);
            break;
        }
        case Instrument::EPiano: {
            EPianoChord voice(ChordNotes(group, count, song, 0.17f * level), gate);
            playStereo(bus, start, voice.env.length(), 1.0f, 0.3f, voice);
            break;
        }
        case Instrument::Pad: {
            // Width comes from the detuned sides; the notes themselves sit in the middle.
            PadChord voice(ChordNotes(group, count, song, 0.068f * level), gate, Rng(seed));
            playStereo(bus, start, voice.env.length(), 1.0f, 0.45f, voice);
            break;
        }
        case Instrument::Bass: {
            BassVoice voice(hz, gate, song.driving ? 1400.0 : 700.0);
            play(bus, start, voice.env.length(), panned(0.0f, 0.42f * v, 0.0f, 0.0f), voice);
            break;
        }
        case Instrument::Kick:
            playFaded(bus, start, KickVoice::kSeconds, panned(0.0f, 0.62f * v, 0.0f, 0.0f),
                      KickVoice(song.driving ? 0.2 : 0.15));
            break;
        case Instrument::Snare:
            playFaded(bus, start, SnareVoice::kSeconds, panned(e.pan, 0.3f * v, 0.3f, 0.0f), SnareVoice(seed));
            break;
        case Instrument::Clap:
            playFaded(bus, start, ClapVoice::kSeconds, panned(e.pan, 1.2f * v, 0.4f, 0.0f), ClapVoice(seed));
            break;
        case Instrument::HatClosed:
            playFaded(bus, start, 0.08, panned(e.pan, 0.5f * v, 0.05f, 0.0f),
                      NoiseHitVoice(seed, 7000.0, 0.0005, 0.02));
            break;
        case Instrument::HatOpen:
            playFaded(bus, start, 0.32, panned(e.pan, 0.35f * v, 0.1f, 0.0f),
                      NoiseHitVoice(seed, 6500.0, 0.001, 0.11));
            break;
        case Instrument::Shaker:
            playFaded(bus, start, 0.09, panned(e.pan, 0.25f * v, 0.05f, 0.0f),
                      NoiseHitVoice(seed, 4500.0, 0.006, 0.03));
            break;
        case Instrument::Blip:
            playFaded(bus, start, BlipVoice::kSeconds, panned(e.pan, 0.19f * v, 0.3f, 0.4f), BlipVoice(hz));
            break;
    }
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

}  // namespace

void renderSong(const Song& song, Pcm& out) {
    const std::size_t n = secondsToSamples(song.totalBeats() * song.beatSeconds());
    Bus bus(n);
    const std::vector<NoteEvent>& ev = song.events;
    for (std::size_t i = 0; i < ev.size();) {
        std::size_t j = i + 1;
        if (ev[i].instrument == Instrument::EPiano || ev[i].instrument == Instrument::Pad) {
            while (j < ev.size() && j - i < kMaxChord && ev[j].instrument == ev[i].instrument &&
                   ev[j].beat == ev[i].beat && ev[j].beats == ev[i].beats) {
                ++j;
            }
        }
        renderEvents(&ev[i], j - i, song, bus, Rng(0x6D75736963ull + i).next());
        i = j;
    }

    // The effects run over the loop's last seconds first, so their state on entering the
    // first sample is exactly what the loop's end leaves behind: the tails wrap around.
    // The finished stereo mix is written back over each frame's dry left and right.
    Reverb reverb(song.reverbSeconds, 5200.0);
    PingPong echo(secondsToSamples(song.delayBeats * song.beatSeconds()), song.delayFeedback, 3800.0);
    const std::size_t prime = std::min(n, secondsToSamples(3.0));
    const float r = 0.9985f;  // DC blocker pole
    float xl = 0.0f, yl = 0.0f, xr = 0.0f, yr = 0.0f;
    // Half-rate reverb: two frames of input per tick, output interpolated back up. With an
    // even number of frames in the loop (both pieces have) the pairing is periodic too.
    float send = 0.0f, heldL = 0.0f, heldR = 0.0f;
    for (std::size_t step = 0; step < prime + n; ++step) {
        const std::size_t i = step < prime ? n - prime + step : step - prime;
        float* f = bus.frame(i);
        float el, er, wl, wr;
        echo.tick(f[Bus::kDelay], el, er);
        send += f[Bus::kReverb] + 0.25f * (el + er);
        if (step & 1) {
            float nl, nr;
            reverb.tick(0.5f * send, nl, nr);
            send = 0.0f;
            wl = 0.5f * (heldL + nl);
            wr = 0.5f * (heldR + nr);
            heldL = nl;
            heldR = nr;
        } else {
            wl = heldL;
            wr = heldR;
        }
        const float l = f[Bus::kLeft] + song.delayReturn * el + song.reverbReturn * wl;
        const float rr = f[Bus::kRight] + song.delayReturn * er + song.reverbReturn * wr;
        yl = flushTiny(l - xl + r * yl);
        xl = l;
        yr = flushTiny(rr - xr + r * yr);
        xr = rr;
        if (step >= prime) {
            f[Bus::kLeft] = yl;
            f[Bus::kRight] = yr;
        }
    }
    toPcm(bus.frames.data(), n, 2, 4, out);
}

}  // namespace halvo::synth
