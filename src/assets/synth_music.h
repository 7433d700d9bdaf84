#pragma once
// The little music engine behind "menu1" and "game1": a score of note events on a beat
// grid, rendered by a handful of synthesized instruments into a seamless stereo loop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/sound_synth.h"

namespace halvo::synth {

enum class Instrument {
    Lead,      // the tune: a soft pulse with a little robotic scoop into each note
    Bell,      // FM bell for counter-lines and sparkle
    EPiano,    // FM electric piano for comping chords
    Pad,       // soft detuned saw bed
    Bass,      // round filtered saw with a sine under it
    Pluck,     // short filtered square for arpeggios
    Kick,
    Snare,
    Clap,
    HatClosed,
    HatOpen,
    Shaker,
    Blip,      // a tiny falling chirp used as robot "percussion"
};
constexpr std::size_t kInstrumentCount = std::size_t(Instrument::Blip) + 1;

struct NoteEvent {
    Instrument instrument;
    double beat;    // start, in beats from the top of the piece
    double beats;   // held length, in beats
    double midi;    // pitch (ignored by unpitched drums)
    float velocity; // 0..1
    float pan;      // -1 left .. +1 right
};

// A parsed chord: root and bass as pitch classes, tones as semitones above the root.
struct Chord {
    double beat = 0;
    double beats = 0;
    int root = 0;
    int bass = 0;
    std::vector<int> tones;
};

constexpr std::array<float, kInstrumentCount> filledLevels() {
    std::array<float, kInstrumentCount> a{};
    for (float& x : a) x = 1.0f;
    return a;
}

struct Song {
    double bpm = 120;
    int beatsPerBar = 4;
    int bars = 16;
    int transpose = 0;          // semitones applied to every pitched event
    double delayBeats = 0.75;   // echo time of the delay send
    float delayFeedback = 0.35f;
    double reverbSeconds = 1.6; // decay time (-60 dB) of the reverb
    float reverbReturn = 0.3f;
    float delayReturn = 0.3f;
    bool driving = false;       // brighter pulse lead, snappier bass and a longer kick
    std::array<float, kInstrumentCount> levels = filledLevels(); // the piece's own mix, as gains
    bool scoreOk = true;        // false when a written part did not fill its bars exactly
    std::vector<NoteEvent> events;

    double beatSeconds() const { return 60.0 / bpm; }
    void setLevel(Instrument i, float gain) { levels[std::size_t(i)] = gain; }
    double totalBeats() const { return double(bars * beatsPerBar); }
};

// Score notation helpers, shared by the pieces.
//
// Melody: whitespace-separated tokens "c5/4", "f#4/2", "bb3/6" (pitch / length in
// sixteenths) and rests "r/4"; "|" marks a bar line and must fall on one. Appends the notes
// (beats from startBeat) and returns the beat where the line ends, or -1 when malformed.
double parseMelody(std::string_view text, double startBeat, int beatsPerBar, Instrument instrument,
                   float velocity, float pan, std::vector<NoteEvent>& out);
// Chords: "Cmaj7 | Am7 | Dm7 G7 | G/B |" where chords inside a bar share it equally.
// Returns false when a symbol is not understood.
bool parseChords(std::string_view text, int beatsPerBar, std::vector<Chord>& out);
// Close-position voicing of a chord inside [low, high], moving as little as possible from
// the previous voicing (or centred in the range when there is none) and avoiding
// semitone clusters between neighbouring voices.
std::vector<int> voiceChord(const Chord& chord, int low, int high, const std::vector<int>& previous);

Song menuSong();
Song gameSong();

// Renders a song into a seamless 44.1 kHz stereo loop: tails that run past the end are
// folded into the start and the effects are settled on the loop's own end first.
void renderSong(const Song& song, Pcm& out);

// The loop's length in frames (a frame is a left and a right sample).
std::size_t songFrames(const Song& song);
// The same samples straight into `out`, which holds 2 * songFrames(song). The loop is made
// `blockFrames` frames at a time, which changes nothing in the sound, only the memory it
// takes while it is made.
constexpr std::size_t kSongBlockFrames = 1024;
void renderSong(const Song& song, int16_t* out, std::size_t blockFrames = kSongBlockFrames);

}  // namespace halvo::synth
