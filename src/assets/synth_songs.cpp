// The two music pieces, written out as chords, a tune and step patterns.

#include <algorithm>
#include <string_view>

#include "assets/synth_dsp.h"
#include "assets/synth_music.h"

namespace halvo::synth {

namespace {

// Builds the two pieces as lists of note events. Chord text drives the pads, keys, arpeggio, bass
// and bells, melody text becomes the lead, and step strings become the drums. Tempo and bar count
// are set first, because the length checks depend on them; then chords and tune are read, and the
// harmony is written if both filled the piece. Mistakes in the text raise no error but clear
// scoreOk, which nothing here sets back. Events are appended layer by layer, so the finished list
// is not in time order.
constexpr int kSteps = 16;  // sixteenths per 4/4 bar

// Adds one bar of a step pattern: 'X' accent, 'x' normal, 'o' soft, '.' rest.
void addSteps(Song& song, Instrument instrument, int bar, std::string_view steps, double midi, float pan,
              float scale = 1.0f) {
    // A pattern of the wrong length adds nothing at all, while an unknown character further down
    // leaves the steps before it in the list.
    if (steps.size() != kSteps) {
        song.scoreOk = false;
        return;
    }
    for (int i = 0; i < kSteps; ++i) {
        float v = 0.0f;
        switch (steps[std::size_t(i)]) {
            case 'X': v = 1.0f; break;
            case 'x': v = 0.75f; break;
            case 'o': v = 0.45f; break;
            // Inside the switch this continues the loop, so a rest skips the push below.
            case '.': continue;
            default: song.scoreOk = false; return;
        }
        // Step 8 of bar 3 lands on beat 12 + 2 = 14; bars count from 0.
        song.events.push_back({instrument, double(bar * 4) + 0.25 * i, 0.25, midi, v * scale, pan});
    }
}

void addNote(Song& song, Instrument instrument, double beat, double beats, double midi, float velocity,
             float pan = 0.0f) {
    song.events.push_back({instrument, beat, beats, midi, velocity, pan});
}

// The lowest pitch of a pitch class at or above `low`.
int pitchAbove(int pitchClass, int low) { return low + ((pitchClass - low) % 12 + 12) % 12; }

// Root, third and seventh of a seventh chord, the triad otherwise: a light shell voicing.
Chord shell(const Chord& chord) {
    Chord c = chord;
    // A fourth tone of 10 or 11 marks a seventh chord, and index 2 is its fifth: {0, 4, 7, 11}
    // becomes {0, 4, 11}.
    if (c.tones.size() == 4 && (c.tones[3] == 10 || c.tones[3] == 11)) c.tones.erase(c.tones.begin() + 2);
    // Other four-tone chords lose their last tone, so Cadd9 becomes {0, 4, 7}. Three voices
    // throughout let voiceChord compare successive chords voice by voice.
    if (c.tones.size() > 3) c.tones.resize(3);
    return c;
}

std::vector<Chord> readChords(Song& song, std::string_view text) {
    std::vector<Chord> chords;
    // The empty test must stand before back(). Bars of one or two chords give whole beats, so the
    // exact comparison with the total holds.
    if (!parseChords(text, song.beatsPerBar, chords) || chords.empty() ||
        chords.back().beat + chords.back().beats != song.totalBeats()) {
        song.scoreOk = false;
    }
    return chords;
}

void readMelody(Song& song, std::string_view text, float velocity, float pan) {
    // A malformed line returns -1, which can never equal the total, so one comparison catches both
    // bad notation and a wrong length. Notes read before the failure stay in the list.
    if (parseMelody(text, 0.0, song.beatsPerBar, Instrument::Lead, velocity, pan, song.events) !=
        song.totalBeats()) {
        song.scoreOk = false;
    }
}

// ---------------------------------------------------------------------------------------
// "menu1": relaxed, 100 BPM, sixteen bars. Electric piano comping, a warm bed, a walking
// bass and a gentle tune; bells answer the phrases and chirps round off every fourth bar.

constexpr std::string_view kMenuChords =
    "Cmaj7 | Am7 | Dm7 | G7 | Cmaj7 | Am7 | Fmaj7 | Dm7 G7 |"
    "Fmaj7 | Em7 | Dm7 | Cmaj7 | Fmaj7 | Em7 A7 | Dm7 | G7 |";

// The lengths in a bar must add up to 16, as 4 + 2 + 2 + 4 + 4 do in the first; lengthening one
// note means shortening another.
constexpr std::string_view kMenuMelody =
    "e5/4 g5/2 e5/2 d5/4 c5/4 | a4/6 c5/2 e5/4 r/4 | f5/4 e5/2 d5/2 c5/4 a4/4 | b4/6 c5/2 d5/8 |"
    "e5/4 g5/2 e5/2 c6/4 b5/4 | a5/6 g5/2 e5/4 c5/4 | f5/4 a5/4 g5/2 f5/2 e5/2 d5/2 | g4/2 b4/2 d5/8 r/4 |"
    "c6/6 a5/2 f5/4 a5/4 | g5/6 e5/2 b4/4 e5/4 | f5/4 e5/2 f5/2 a5/4 f5/4 | e5/8 d5/2 e5/2 g5/4 |"
    "a5/4 c6/4 a5/2 g5/2 f5/4 | g5/4 e5/4 c#5/4 e5/4 | d5/4 f5/4 a5/4 c6/4 | b5/6 a5/2 g5/2 f5/2 d5/4 |";

void menuHarmony(Song& song, const std::vector<Chord>& chords) {
    std::vector<int> keys, bed;
    for (const Chord& c : chords) {
        // Each voicing is fed into the next call, so the hands move by small steps from chord to
        // chord instead of jumping.
        keys = voiceChord(shell(c), 55, 74, keys);
        bed = voiceChord(shell(c), 48, 64, bed);
        for (int p : bed) addNote(song, Instrument::Pad, c.beat, c.beats, p, 0.8f);

        // Comping: on the beat, then the "and"s of two and three.
        const bool full = c.beats >= 4.0;
        const double hits[3][2] = {{0.0, 1.25}, {1.5, 0.75}, {2.5, 1.5}};
        // Pairs of start and length. The last hit ends with the chord, here at 0.75 + 1.25 = 2
        // beats and above at 2.5 + 1.5 = 4.
        const double halfHits[2][2] = {{0.0, 0.75}, {0.75, 1.25}};
        // A chord shorter than a bar is played as two beats, so a bar of this piece may hold one
        // chord or two; with more, the figures would run into the next chord.
        const int count = full ? 3 : 2;
        for (int h = 0; h < count; ++h) {
            const double at = full ? hits[h][0] : halfHits[h][0];
            const double len = full ? hits[h][1] : halfHits[h][1];
            const float vel = h == 0 ? 0.9f : 0.65f;
            for (std::size_t j = 0; j < keys.size(); ++j) {
                addNote(song, Instrument::EPiano, c.beat + at, len, keys[j], vel, j % 2 == 0 ? -0.3f : 0.3f);
            }
        }

        // Uses the written bass, not the root, so slash chords are honoured. The result lies in
        // 38..49: D gives 38 and C gives 48.
        const int root = pitchAbove(c.bass, 38);
        if (full) {
            // The lengths stop a little short of the next start, 1.4 before 1.5 here, to leave a
            // gap between bass notes.
            addNote(song, Instrument::Bass, c.beat + 0.0, 1.4, root, 1.0f);
            addNote(song, Instrument::Bass, c.beat + 1.5, 0.45, root, 0.6f);
            addNote(song, Instrument::Bass, c.beat + 2.0, 0.9, root + 7, 0.85f);
            addNote(song, Instrument::Bass, c.beat + 3.0, 0.45, root + 12, 0.7f);
            addNote(song, Instrument::Bass, c.beat + 3.5, 0.45, root + 7, 0.6f);
        } else {
            addNote(song, Instrument::Bass, c.beat + 0.0, 0.9, root, 1.0f);
            addNote(song, Instrument::Bass, c.beat + 1.0, 0.45, root + 7, 0.7f);
            addNote(song, Instrument::Bass, c.beat + 1.5, 0.45, root + 12, 0.6f);
        }
    }
}

void menuBells(Song& song, const std::vector<Chord>& chords) {
    std::vector<int> v;
    for (const Chord& c : chords) {
        // Voiced even for chords that get no bell, so the line has moved along with the harmony by
        // the time it sounds.
        v = voiceChord(c, 72, 88, v);
        const int bar = int(c.beat) / 4;
        if (bar >= 8) {
            // Second half: a rising off-beat line through the chord.
            for (int k = 0; k < int(c.beats); ++k) {
                // A full bar of a seventh chord climbs through all four voices; a two-beat chord
                // plays just the lowest two.
                const int p = v[std::size_t(k) % v.size()];
                addNote(song, Instrument::Bell, c.beat + k + 0.5, 0.5, p, k == 0 ? 0.7f : 0.55f,
                        k % 2 == 0 ? -0.45f : 0.45f);
            }
        } else if (bar % 4 == 3 && c.beat + c.beats == double(bar * 4 + 4)) {
            // First half: a falling answer at the end of each phrase.
            for (int k = 0; k < 3; ++k) {
                // Counts down from the top voice. In bar 7 the test above passes for G7 (30 + 2 =
                // 32) but not for Dm7 (28 + 2 = 30), so the answer is played once, over the chord
                // that sounds at that moment.
                const int p = v[v.size() - 1 - std::size_t(k) % v.size()];
                addNote(song, Instrument::Bell, double(bar * 4) + 2.5 + 0.5 * k, 0.5, p, 0.6f,
                        k % 2 == 0 ? 0.4f : -0.4f);
            }
        }
    }
}

void menuDrums(Song& song) {
    for (int bar = 0; bar < song.bars; ++bar) {
        // Every fourth bar the soft kick on step 10 is raised to normal strength.
        addSteps(song, Instrument::Kick, bar, bar % 4 == 3 ? "x.......x.x....." : "x.......x.o.....", 0, 0.0f);
        addSteps(song, Instrument::Clap, bar, "....o.......o...", 0, 0.1f);
        addSteps(song, Instrument::HatClosed, bar, "o.x.o.x.o.x.o.x.", 0, -0.3f);
        if (bar >= 8) addSteps(song, Instrument::Shaker, bar, "...o...o...o...o", 0, 0.35f);
        // Robot chirps closing every fourth bar; the last one runs back into the top.
        if (bar == 15) {
            // Bar 15 would also match the every-fourth-bar test, so it has to be checked first.
            addSteps(song, Instrument::Blip, bar, "............oxxX", 88, 0.3f);
        } else if (bar % 4 == 3) {
            addSteps(song, Instrument::Blip, bar, "..............x.", 91, -0.3f);
        }
    }
}

// ---------------------------------------------------------------------------------------
// "game1": more driving, 120 BPM, eighteen bars. A four-bar groove with the arpeggio as the
// hook, the tune over twelve bars, and a two-bar turnaround with a fill back to the top.

constexpr std::string_view kGameChords =
    "Cadd9 | Am7 | Fmaj7 | G | C | G/B | Am7 | Fmaj7 | C | G | Fmaj7 | G |"
    "Am7 | Fmaj7 | C | G | Fmaj7 | G |";

constexpr std::string_view kGameMelody =
    "r/16 | r/16 | r/16 | r/16 |"
    "c5/2 e5/2 g5/2 c6/2 r/2 g5/2 e5/2 g5/2 | d6/4 b5/2 g5/2 r/2 d5/2 g5/4 |"
    "c6/3 b5/3 a5/2 e5/4 a5/4 | f5/2 a5/2 c6/4 a5/2 g5/2 f5/4 |"
    "e5/2 g5/2 c6/2 e6/2 r/2 d6/2 c6/2 g5/2 | b5/4 d6/4 g5/6 r/2 |"
    "a5/2 g5/2 f5/2 a5/2 c6/4 a5/4 | g5/6 a5/2 b5/4 d6/4 |"
    ">e6/6 d6/2 c6/4 a5/4 | c6/6 a5/2 f5/4 a5/4 | g5/4 e5/2 g5/2 c6/4 e6/4 | >d6/8 b5/4 g5/4 |"
    "a5/2 r/2 a5/2 c6/2 r/2 a5/2 g5/2 f5/2 | g5/4 r/4 d5/2 e5/2 f5/2 g5/2 |";

void gameHarmony(Song& song, const std::vector<Chord>& chords) {
    std::vector<int> arp, bed;
    static constexpr int kArpOrder[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    static constexpr float kArpAccent[8] = {1.0f, 0.55f, 0.75f, 0.55f, 0.9f, 0.55f, 0.75f, 0.55f};
    for (const Chord& c : chords) {
        const int bar = int(c.beat) / 4;
        bed = voiceChord(shell(c), 50, 67, bed);
        for (int p : bed) addNote(song, Instrument::Pad, c.beat, c.beats, p, bar < 2 ? 0.6f : 0.85f);

        // The hook: sixteenth arpeggio up and down the chord, quieter under the tune.
        arp = voiceChord(shell(c), 60, 72, arp);
        // The opening four bars and the closing two play the arpeggio at full level.
        const float level = bar >= 4 && bar < 16 ? 0.7f : 1.0f;
        const int steps = int(c.beats * 4);
        for (int s = 0; s < steps; ++s) {
            const int idx = kArpOrder[s % 8];
            // The order reaches index 4 but the shell has three voices, so the excess wraps an
            // octave up: {60, 64, 67} plays 60 64 67 72 76 72 67 64.
            const int p = arp[std::size_t(idx) % arp.size()] + 12 * (idx / int(arp.size()));
            addNote(song, Instrument::Pluck, c.beat + 0.25 * s, 0.2, p, kArpAccent[s % 8] * level,
                    s % 2 == 0 ? -0.35f : 0.35f);
        }

        // Driving eighths: root, root, octave, root, root, fifth, octave, root.
        const int root = pitchAbove(c.bass, 38);
        static constexpr int kBass[8] = {0, 0, 12, 0, 0, 7, 12, 0};
        static constexpr float kBassVel[8] = {1.0f, 0.6f, 0.8f, 0.6f, 0.9f, 0.6f, 0.8f, 0.55f};
        // The index is not wrapped, so a chord must not exceed the eight eighths of the tables.
        // The parser gives a chord at most one bar, which is exactly eight in 4/4.
        for (int e = 0; e < int(c.beats * 2); ++e) {
            addNote(song, Instrument::Bass, c.beat + 0.5 * e, 0.4, root + kBass[e], kBassVel[e]);
        }

        if (bar >= 12 && bar < 16) {
            // Bells lift the second tune section.
            const std::vector<int> top = voiceChord(c, 76, 91, {});
            addNote(song, Instrument::Bell, c.beat + 0.0, 1.0, top.back(), 0.6f, 0.4f);
            addNote(song, Instrument::Bell, c.beat + 1.5, 1.0, top[top.size() / 2], 0.5f, -0.4f);
            addNote(song, Instrument::Bell, c.beat + 3.0, 1.0, top.front(), 0.5f, 0.4f);
        }
    }
}

void gameDrums(Song& song) {
    for (int bar = 0; bar < song.bars; ++bar) {
        const bool last = bar == song.bars - 1;
        addSteps(song, Instrument::Kick, bar, last ? "X...x...X...x.x." : "X...x...X...x...", 0, 0.0f);
        if (bar >= 2) addSteps(song, Instrument::Snare, bar, last ? "....x.......xoxX" : "....x.......x...", 0, 0.05f);
        // Odd bars from 5 on, except the last, which keeps the closed hat under its fill.
        const bool open = bar >= 4 && bar % 2 == 1 && !last;
        // In an open bar the closed hat leaves step 14 free, and the open hat takes that step.
        addSteps(song, Instrument::HatClosed, bar, open ? "..x...x...x....." : "..x...x...x...x.", 0, -0.25f);
        if (open) addSteps(song, Instrument::HatOpen, bar, "..............x.", 0, -0.25f);
        if (bar >= 4) addSteps(song, Instrument::Shaker, bar, ".o.o.o.o.o.o.o.o", 0, 0.3f);
        if (bar % 4 == 3 && !last) addSteps(song, Instrument::Blip, bar, "..............ox", 88, 0.35f);
    }
}

}  // namespace

Song menuSong() {
    Song song;
    song.bpm = 100;
    song.bars = 16;
    song.transpose = -2;
    // Echo time follows the tempo: 0.75 beats at 100 BPM is 0.45 seconds.
    song.delayBeats = 0.75;
    song.delayFeedback = 0.33f;
    song.reverbSeconds = 1.9;
    song.reverbReturn = 0.34f;
    song.delayReturn = 0.3f;
    song.setLevel(Instrument::Lead, 0.84f);
    song.setLevel(Instrument::Bass, 0.8f);
    song.setLevel(Instrument::Clap, 0.7f);
    // Needs bars to be set already, since the text is checked against 16 * 4 = 64 beats.
    const std::vector<Chord> chords = readChords(song, kMenuChords);
    readMelody(song, kMenuMelody, 0.85f, 0.12f);
    // The harmony relies on usable chords, so after a bad score the piece keeps just the drums and
    // whatever tune was read.
    if (song.scoreOk) {
        menuHarmony(song, chords);
        menuBells(song, chords);
    }
    // A bad step pattern can still clear scoreOk here, so the flag is final only once the song is
    // returned.
    menuDrums(song);
    return song;
}

Song gameSong() {
    Song song;
    song.bpm = 120;
    // Eighteen bars are 72 beats, 36 seconds at this tempo; both texts must fill them, including
    // the tune's four bars of rests.
    song.bars = 18;
    song.transpose = -3;
    song.delayBeats = 0.75;
    song.delayFeedback = 0.28f;
    song.reverbSeconds = 1.4;
    song.reverbReturn = 0.26f;
    song.delayReturn = 0.24f;
    song.driving = true;
    song.setLevel(Instrument::Lead, 1.4f);
    song.setLevel(Instrument::Pluck, 1.6f);
    song.setLevel(Instrument::Snare, 1.8f);
    song.setLevel(Instrument::Bass, 0.9f);
    song.setLevel(Instrument::Kick, 0.8f);
    const std::vector<Chord> chords = readChords(song, kGameChords);
    readMelody(song, kGameMelody, 0.9f, 0.1f);
    // The drums below do not depend on the chords and are added either way.
    if (song.scoreOk) gameHarmony(song, chords);
    gameDrums(song);
    return song;
}

}  // namespace halvo::synth
