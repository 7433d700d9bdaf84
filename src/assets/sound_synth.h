#pragma once
// The game's sound synthesizer: every cue, loop and music piece is made here from code,
// headless and with the standard library only. Output is deterministic: the same id gives
// the same samples on every run and platform.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvo {

// 16-bit PCM, interleaved when stereo.
struct Pcm {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;
    double seconds() const;  // samples.size() / channels / sampleRate
};

// Every sound id the game plays (cues and loops), without the music pieces.
const std::vector<std::string>& cueSoundIds();

// The music pieces: "menu1" and "game1".
const std::vector<std::string>& musicIds();

// True for the ids meant to be played looped (the stage loops and the music); their last
// sample joins their first without a click.
bool isLoopSound(std::string_view id);

// How loud a sound is, in dB of 16-bit full scale (a full-scale sine has an RMS of -3):
// the RMS over its loudest stretch of kLoudestSeconds (all of it when shorter, and all of
// a loop, which plays on without end), and its highest sample.
struct Loudness {
    static constexpr double kLoudestSeconds = 0.3;
    double rmsDb = -200;
    double peakDb = -200;
};
Loudness measureLoudness(const Pcm& pcm, bool loop);

// Makes the sound for an id, at its level in the game's mix. Returns false (and leaves out
// empty) for an unknown id.
bool synthesizeSound(std::string_view id, Pcm& out);

// Room for a sound's samples in memory its caller owns: given the sound's format and how
// many 16-bit samples it has, returns where to put them, or null to give up.
using SampleRoom = std::function<int16_t*(int sampleRate, int channels, std::size_t samples)>;

// The same samples as synthesizeSound, made into room asked for once, so that a caller
// keeping sounds in its own allocations (the mixer, which frees its chunks itself) never
// holds a music piece twice, not even while it is made. Returns false for an unknown id
// (without asking for room) or when no room was given.
bool synthesizeSoundInto(std::string_view id, const SampleRoom& room);

// Writes a canonical 44-byte-header RIFF/WAVE 16-bit PCM file. Returns false on any I/O failure.
bool writeWav(const Pcm& pcm, const std::string& path);

// The same bytes in memory (SDL_mixer will load cues from this with SDL_RWFromConstMem).
std::vector<uint8_t> encodeWav(const Pcm& pcm);

}  // namespace halvo
