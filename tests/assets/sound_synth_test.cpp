/*
 * Checks the sound synthesizer through its results: which ids it knows, how each sound measures,
 * how songs are rendered, how score text is parsed and voiced, and how samples become WAV bytes.
 * The parameterized tests run once for each id from allIds() and read their samples through
 * sound(), which synthesizes on the first request and keeps the result. The render tests build or
 * fetch songs and call the renderer directly, so their levels are those before the mix. The
 * notation and WAV tests work on small inputs written out beside the expected values.
 */
#include "assets/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "assets/synth_music.h"

namespace halvo {
namespace {

// Sounds are made once per run and shared by the tests below (music takes a while).
const Pcm& sound(const std::string& id) {
    // References handed out stay valid while more sounds are added, because std::map does not move
    // its elements on insertion. VariantsOfACueDiffer relies on this when it holds two sounds at
    // once. With an unordered or flat container that would need checking again.
    static std::map<std::string, Pcm> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        Pcm pcm;
        // A failed synthesis is reported here but still cached, so later callers get that same Pcm
        // without a second report.
        EXPECT_TRUE(synthesizeSound(id, pcm)) << id;
        it = cache.emplace(id, std::move(pcm)).first;
    }
    return it->second;
}

std::vector<std::string> allIds() {
    std::vector<std::string> ids = cueSoundIds();
    ids.insert(ids.end(), musicIds().begin(), musicIds().end());
    return ids;
}

// Takes one side out of interleaved samples: with two channels, c = 1 reads indices 1, 3, 5 and so
// on. The channel count must be at least 1, or the index would not advance.
std::vector<int> channel(const Pcm& pcm, int c) {
    std::vector<int> out;
    for (std::size_t i = std::size_t(c); i < pcm.samples.size(); i += std::size_t(pcm.channels)) {
        out.push_back(pcm.samples[i]);
    }
    return out;
}

// The jump from a loop's last sample to its first, and the typical step around it (the 64
// steps before the end and after the start).
struct Join {
    int jump;
    double local;
};
// Needs at least 65 samples, since at i = 64 it reads x[64] and x[n - 65]. Each round adds one
// step from the start and one from the end, so 64 rounds give the 128 steps that the sum is
// divided by.
Join joinOf(const std::vector<int>& x) {
    const std::size_t n = x.size();
    double local = 0.0;
    for (std::size_t i = 1; i <= 64; ++i) local += std::abs(x[i] - x[i - 1]) + std::abs(x[n - i] - x[n - 1 - i]);
    return {std::abs(x.front() - x.back()), local / 128.0};
}
// The jump is judged against the signal's own movement: with a typical step of 100, a jump of up
// to 316 passes. The constant 16 keeps a quiet or flat join, where the typical step is near 0,
// from failing over a few units of rounding.
bool seamless(const Join& j) { return j.jump <= 3.0 * j.local + 16.0; }

// Expected length in seconds of each sound, from what the game needs it for.
struct Span {
    // Both ends are allowed values.
    double lo, hi;
};
Span expectedSeconds(const std::string& id) {
    static const std::map<std::string, Span> kSpans = {
        {"jump", {0.15, 0.3}},        {"circuit", {0.35, 0.7}},       {"levelMove", {1.0, 2.0}},
        {"levelStop", {0.2, 0.45}},   {"bouncy", {0.3, 0.55}},        {"switchPress", {0.05, 0.15}},
        {"monsterIdle", {0.35, 0.7}}, {"monsterAttack", {0.35, 0.7}}, {"monsterDie", {0.45, 0.8}},
        {"keyboard", {0.05, 0.12}},   {"doorOpen", {0.5, 0.9}},       {"step", {0.03, 0.08}},
        {"die", {0.9, 1.5}},          {"win", {1.2, 1.8}},            {"tubeActive", {1.5, 2.5}},
        {"ambient", {4.0, 8.0}},      {"menu", {30.0, 45.0}},         {"game", {30.0, 45.0}},
    };
    // Variants share one row: trailing digits are cut, so "monsterAttack1" looks up
    // "monsterAttack" and "menu1" looks up "menu". The cast is needed because isdigit is undefined
    // for negative char values.
    std::string base = id;
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    const auto it = kSpans.find(base);
    // An id with no row gets the span 0 to 0, which a sound of any length fails, so a new sound
    // must be given a row in the table.
    return it == kSpans.end() ? Span{0.0, 0.0} : it->second;
}

TEST(SoundSynth, ListsEverySoundTheGamePlays) {
    const std::set<std::string> expected = {
        "jump0",        "jump1",          "jump2",          "circuit",    "levelMove", "levelStop",
        "bouncy",       "switchPress",    "monsterIdle0",   "monsterIdle1", "monsterAttack0",
        "monsterAttack1", "monsterDie",   "keyboard0",      "keyboard1",  "keyboard2", "keyboard3",
        "doorOpen",     "step0",          "step1",          "step2",      "die",       "win",
        "tubeActive",   "ambient"};
    const std::vector<std::string>& cues = cueSoundIds();
    // A set hides order and repeats, so the size is compared as well to catch an id listed twice.
    // The music list is compared as a vector, where order counts too.
    EXPECT_EQ(std::set<std::string>(cues.begin(), cues.end()), expected);
    EXPECT_EQ(cues.size(), expected.size()) << "an id is listed twice";
    EXPECT_EQ(musicIds(), (std::vector<std::string>{"menu1", "game1"}));

    for (const char* id : {"levelMove", "tubeActive", "ambient", "menu1", "game1"}) EXPECT_TRUE(isLoopSound(id)) << id;
    // An unknown id is answered with false, not treated as an error.
    for (const char* id : {"jump0", "die", "win", "nope"}) EXPECT_FALSE(isLoopSound(id)) << id;
}

TEST(SoundSynth, UnknownIdFailsAndLeavesOutputEmpty) {
    // The match has to be exact: these are the empty id, a variant one past the last, a wrong
    // capital, a piece that does not exist and a trailing space.
    for (const char* id : {"", "jump3", "Jump0", "menu2", "ambient "}) {
        Pcm pcm;
        // Filled beforehand, so that finding it empty shows the failing call cleared it.
        pcm.samples.assign(100, 7);
        EXPECT_FALSE(synthesizeSound(id, pcm)) << id;
        EXPECT_TRUE(pcm.samples.empty()) << id;
        // The id has to be rejected before room is requested, so a caller never allocates for a
        // sound that cannot be made.
        bool asked = false;
        EXPECT_FALSE(synthesizeSoundInto(id, [&](int, int, std::size_t) -> int16_t* {
            asked = true;
            return nullptr;
        })) << id;
        EXPECT_FALSE(asked) << id;
    }
}

// A null from the callback means the caller has no room. That must come back as false, both for a
// short cue and for a piece of music.
TEST(SoundSynth, NoRoomGivenFails) {
    for (const char* id : {"step0", "menu1"}) {
        EXPECT_FALSE(synthesizeSoundInto(id, [](int, int, std::size_t) -> int16_t* { return nullptr; })) << id;
    }
}

// The parameter is the sound id. The fixture holds nothing itself, as the samples live in the
// cache of sound().
class EverySound : public ::testing::TestWithParam<std::string> {};

// How loud each sound is, against the others, is the mix's matter (sound_mix_test); here
// only that it is neither clipped nor silent, nor off centre.
TEST_P(EverySound, NeverClipsAndIsNotSilent) {
    const Pcm& pcm = sound(GetParam());
    ASSERT_EQ(pcm.sampleRate, 44100);
    ASSERT_TRUE(pcm.channels == 1 || pcm.channels == 2);
    ASSERT_EQ(pcm.samples.size() % std::size_t(pcm.channels), 0u);
    // Stops the test here, because the mean and RMS below divide by the number of samples.
    ASSERT_FALSE(pcm.samples.empty());

    int peak = 0;
    double sum = 0.0, squares = 0.0;
    for (int16_t s : pcm.samples) {
        // The bounds are strict, so a sample sitting at 32767, -32767 or -32768 counts as clipped.
        EXPECT_GT(s, -32767) << "clipped";
        EXPECT_LT(s, 32767) << "clipped";
        peak = std::max(peak, std::abs(int(s)));
        sum += s;
        squares += double(s) * s;
    }
    // 1 dB under 32768 is a factor of 0.891, so a peak of 29204 passes and 29205 does not.
    EXPECT_LE(20.0 * std::log10(peak / 32768.0), -1.0) << "over -1 dBFS";
    const double n = double(pcm.samples.size());
    const double rms = std::sqrt(squares / n);
    EXPECT_GT(rms, 300.0) << "nearly silent";
    // The mean may be 2% of the RMS plus 2 units: a sound with an RMS of 1000 may sit up to 22 off
    // zero. For stereo, the mean and RMS are taken over both sides together.
    EXPECT_LT(std::abs(sum / n), 0.02 * rms + 2.0) << "DC offset";
}

TEST_P(EverySound, LastsAboutAsLongAsItsEventNeeds) {
    const Span span = expectedSeconds(GetParam());
    const double seconds = sound(GetParam()).seconds();
    EXPECT_GE(seconds, span.lo);
    EXPECT_LE(seconds, span.hi);
}

TEST_P(EverySound, IsTheSameEveryTime) {
    // Made afresh, past the cache, and usually after other sounds have been synthesized. State
    // left over from an earlier sound, or an unseeded noise source, would show as a difference.
    Pcm again;
    ASSERT_TRUE(synthesizeSound(GetParam(), again));
    const Pcm& first = sound(GetParam());
    EXPECT_EQ(again.channels, first.channels);
    EXPECT_TRUE(again.samples == first.samples);
}

// Made into memory of the caller's, a sound is the same, and room is asked for once, in
// its own format and size.
TEST_P(EverySound, MadeIntoRoomIsTheSame) {
    const Pcm& pcm = sound(GetParam());
    std::vector<int16_t> room;
    int asked = 0;
    // The third argument counts single samples over all channels, not frames: a buffer of just
    // that size has to equal pcm.samples as a whole.
    ASSERT_TRUE(synthesizeSoundInto(GetParam(), [&](int rate, int channels, std::size_t samples) {
        ++asked;
        EXPECT_EQ(rate, pcm.sampleRate);
        EXPECT_EQ(channels, pcm.channels);
        // A non-zero filler, so that a sample the synthesizer skips, even a silent one, shows up
        // in the comparison below.
        room.assign(samples, 0x5A5A);
        return room.data();
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(room == pcm.samples);
}

// A one-shot starts and ends at silence, so it never clicks on or off; a loop's last
// sample runs into its first like any other neighbouring pair.
TEST_P(EverySound, HasCleanEdgesOrASeamlessJoin) {
    const Pcm& pcm = sound(GetParam());
    // Each side is checked on its own, because neighbours in the interleaved data belong to
    // different channels and their difference says nothing about a click.
    for (int c = 0; c < pcm.channels; ++c) {
        const std::vector<int> x = channel(pcm, c);
        if (!isLoopSound(GetParam())) {
            // 100 out of 32768 is about -50 dBFS.
            EXPECT_LT(std::abs(x.front()), 100) << "channel " << c;
            EXPECT_LT(std::abs(x.back()), 100) << "channel " << c;
            continue;
        }
        const Join join = joinOf(x);
        EXPECT_TRUE(seamless(join)) << "channel " << c << ": jump " << join.jump << ", local step " << join.local;
    }
}

// The id itself becomes the test's name, as in
// SoundSynth/EverySound.NeverClipsAndIsNotSilent/jump0. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, so ids must keep to that.
INSTANTIATE_TEST_SUITE_P(SoundSynth, EverySound, ::testing::ValuesIn(allIds()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SoundSynth, VariantsOfACueDiffer) {
    const std::vector<std::vector<std::string>> families = {
        {"jump0", "jump1", "jump2"},
        {"keyboard0", "keyboard1", "keyboard2", "keyboard3"},
        {"step0", "step1", "step2"},
        {"monsterIdle0", "monsterIdle1"},
        {"monsterAttack0", "monsterAttack1"},
    };
    for (const auto& family : families) {
        for (std::size_t a = 0; a < family.size(); ++a) {
            // Starting at a + 1 compares each pair once and no sound with itself: three variants
            // give three pairs, four give six.
            for (std::size_t b = a + 1; b < family.size(); ++b) {
                EXPECT_FALSE(sound(family[a]).samples == sound(family[b]).samples) << family[a] << " " << family[b];
            }
        }
    }
}

TEST(SoundSynth, MusicIsStereoAndFillsWholeBars) {
    const std::map<std::string, synth::Song> songs = {{"menu1", synth::menuSong()}, {"game1", synth::gameSong()}};
    for (const auto& [id, song] : songs) {
        EXPECT_TRUE(song.scoreOk) << id << ": a written part does not fill its bars";
        const Pcm& pcm = sound(id);
        EXPECT_EQ(pcm.channels, 2) << id;
        EXPECT_GE(pcm.seconds(), 30.0) << id;
        const double bars = pcm.seconds() / (song.beatsPerBar * song.beatSeconds());
        // Allows for rounding the length to whole frames: in a bar of 2 s one frame is 1/88200,
        // about 0.00001 of a bar.
        EXPECT_NEAR(bars, double(song.bars), 1e-4) << id;
        // Both sides carry the mix, but not as one mono signal.
        EXPECT_FALSE(channel(pcm, 0) == channel(pcm, 1)) << id;
    }
}

// RMS between two times in seconds, over all channels. The time is cut to a whole frame before it
// is multiplied by the channel count, so the window starts on the first channel. The range must
// lie inside the sound and hold at least one frame, as nothing here checks it.
double rmsOf(const Pcm& pcm, double from, double to) {
    const std::size_t a = std::size_t(from * pcm.sampleRate) * std::size_t(pcm.channels);
    const std::size_t b = std::size_t(to * pcm.sampleRate) * std::size_t(pcm.channels);
    double squares = 0.0;
    for (std::size_t i = a; i < b; ++i) squares += double(pcm.samples[i]) * pcm.samples[i];
    return std::sqrt(squares / double(b - a));
}

// A one-bar piece with a note held over its end: the loop must carry the note's tail, and
// the reverb it leaves, into its first samples rather than cut them off.
TEST(SoundSynthRender, FoldsTailsAndEffectsAroundTheLoop) {
    synth::Song held;
    held.bpm = 120;
    held.bars = 1;  // 2 s
    // At 120 bpm a beat is 0.5 s, so the note runs from 1 s to 2.5 s in a loop of 2 s. Its last
    // 0.5 s must land at the top, which is why the window measured below ends at 0.4 s.
    held.events.push_back({synth::Instrument::Pad, 2.0, 3.0, 57, 1.0f, 0.0f});
    Pcm pcm;
    synth::renderSong(held, pcm);
    // The tail is folded in and must not lengthen the piece.
    ASSERT_DOUBLE_EQ(pcm.seconds(), 2.0);
    EXPECT_GT(rmsOf(pcm, 0.0, 0.4), 0.2 * 29204) << "the held note is missing at the top";
    EXPECT_TRUE(seamless(joinOf(channel(pcm, 0))));

    synth::Song clap = held;
    // Keeps the tempo and length of the held-note song but replaces its events. Beat 3.75 is 1.875
    // s, close enough to the loop's end for the reverb to cross it.
    clap.events = {{synth::Instrument::Clap, 3.75, 0.25, 0, 1.0f, 0.0f}};
    synth::renderSong(clap, pcm);
    // The clap itself ends 0.1 s into the loop; what follows is its reverb alone.
    EXPECT_GT(rmsOf(pcm, 0.15, 0.35), 0.002 * 29204) << "the reverb tail was cut at the end";
}

uint64_t fingerprint(const std::vector<int16_t>& samples) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the little-endian bytes
    for (int16_t s : samples) {
        for (int shift : {0, 8}) {
            // The cast to uint16_t comes before the shift so that a negative sample gives its two
            // plain bytes: -2 is 0xFFFE and feeds 0xFE, then 0xFF. The result does not depend on
            // the machine's byte order.
            h ^= (uint16_t(s) >> shift) & 0xFF;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

// The pieces are made a block at a time with the effects wrapped around the loop; these
// are the samples they have always had, at full scale before the mix sets their level, and
// a change to how they are made must keep them.
TEST(SoundSynthRender, MusicKeepsItsSamples) {
    Pcm pcm;
    synth::renderSong(synth::menuSong(), pcm);
    // A hash tells that some sample differs, not which one. Editing the score in menuSong() or
    // gameSong() changes it just as editing the renderer does.
    EXPECT_EQ(fingerprint(pcm.samples), 0x09728a0f0c382bb7ull);
    synth::renderSong(synth::gameSong(), pcm);
    EXPECT_EQ(fingerprint(pcm.samples), 0xbe61500c029fba61ull);
}

// However many frames are made at a time, every sample comes out the same: voices that
// begin, end, run past the loop's end or overlap themselves at any block boundary.
TEST(SoundSynthRender, BlockSizeChangesNothing) {
    using synth::Instrument;
    synth::Song song;
    song.bpm = 120;
    song.bars = 1;  // 2 s, shorter than the effects' run-in over the loop's end
    song.events = {
        {Instrument::Pad, 0.0, 12.0, 57, 1.0f, 0.0f},    // held six times round the loop
        {Instrument::EPiano, 1.0, 1.0, 60, 0.8f, -0.5f},  // a chord of two
        {Instrument::EPiano, 1.0, 1.0, 64, 0.8f, 0.5f},
        {Instrument::Bass, 3.5, 1.0, 40, 1.0f, 0.0f},    // over the end
        {Instrument::Clap, 3.9, 0.1, 0, 1.0f, 0.2f},
        {Instrument::Bell, 6.0, 0.5, 76, 0.7f, -0.3f},   // written past the end: wraps in
        {Instrument::Kick, 0.0, 0.25, 0, 1.0f, 0.0f},
    };
    const synth::Song menu = synth::menuSong();
    struct Case {
        const synth::Song* song;
        std::vector<std::size_t> blocks;
    };
    // A block of 1 puts a boundary at every frame, 64 leaves a short last block (88200 is not a
    // multiple of it), and 88200 is the whole 2 s loop in one go.
    for (const Case& c : {Case{&song, {1, 3, 64, 88200}}, Case{&menu, {777}}}) {
        const std::size_t samples = 2 * synth::songFrames(*c.song);
        std::vector<int16_t> whole(samples);
        // The reference is rendered with the default block size. Two samples are reserved per
        // frame, since the output is stereo.
        synth::renderSong(*c.song, whole.data());
        for (std::size_t block : c.blocks) {
            std::vector<int16_t> blocked(samples);
            synth::renderSong(*c.song, blocked.data(), block);
            EXPECT_TRUE(blocked == whole) << "blocks of " << block;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Score notation

TEST(SoundSynthNotation, ParsesMelodiesAndChecksBarLines) {
    using synth::Instrument;
    struct Case {
        const char* text;
        // The beat at which the text ends.
        double end;  // -1 when malformed
        std::vector<double> midi;
    };
    // The number after the slash is a length in sixteenths, four to a beat, so 16 fill the
    // four-beat bar. The second row has 2 + 2 + 12 and then 16, ending at beat 8, and its rest
    // takes up time without adding a note.
    const std::vector<Case> cases = {
        {"c4/4 e4/4 g4/8 |", 4.0, {60, 64, 67}},
        {"f#4/2 bb3/2 r/12 | c5/16 |", 8.0, {66, 58, 72}},
        {">a4/8 <a4/8 |", 4.0, {69, 69}},
        {"c4/4 | e4/12 |", -1.0, {}},  // bar line inside a bar
        {"c4/0 r/16", -1.0, {}},
        {"c4 r/16", -1.0, {}},
        {"h4/4", -1.0, {}},
        {"C4/4", -1.0, {}},  // capitals are chord roots, not notes
        {"c/4", -1.0, {}},
    };
    for (const Case& c : cases) {
        std::vector<synth::NoteEvent> notes;
        const double end = synth::parseMelody(c.text, 0.0, 4, Instrument::Lead, 0.5f, 0.0f, notes);
        // Exact comparison is fine here: sixteenths are quarters of a beat, which a double holds
        // without rounding.
        EXPECT_EQ(end, c.end) << c.text;
        // For malformed text only the returned -1 is checked, not what the parser may have put
        // into notes.
        if (c.end < 0) continue;
        ASSERT_EQ(notes.size(), c.midi.size()) << c.text;
        for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].midi, c.midi[i]) << c.text;
    }
    std::vector<synth::NoteEvent> notes;
    // The marks shift the velocity around the 0.5 passed in: > raises it and < lowers it. The
    // first note's 8 sixteenths are 2 beats, which is where the second one starts.
    synth::parseMelody(">a4/8 <a4/8 |", 0.0, 4, Instrument::Lead, 0.5f, 0.0f, notes);
    EXPECT_GT(notes[0].velocity, 0.5f);
    EXPECT_LT(notes[1].velocity, 0.5f);
    EXPECT_EQ(notes[1].beat, 2.0);
    EXPECT_EQ(notes[1].beats, 2.0);
}

TEST(SoundSynthNotation, ParsesChordsSharingABar) {
    std::vector<synth::Chord> chords;
    // Chords in one bar share it evenly: Dm7 and G7 get 2 beats each, so G7 starts at beat 6.
    ASSERT_TRUE(synth::parseChords("Cmaj7 | Dm7 G7 | G/B | Bbsus4 F#m |", 4, chords));
    ASSERT_EQ(chords.size(), 6u);
    // Tones are semitones above the root, while root and bass are pitch classes counted from C =
    // 0. In G/B the root stays 7 and the bass is 11.
    EXPECT_EQ(chords[0].tones, (std::vector<int>{0, 4, 7, 11}));
    EXPECT_EQ(chords[2].beat, 6.0);
    EXPECT_EQ(chords[2].beats, 2.0);
    EXPECT_EQ(chords[2].root, 7);
    EXPECT_EQ(chords[3].root, 7);
    EXPECT_EQ(chords[3].bass, 11);
    EXPECT_EQ(chords[4].root, 10);
    EXPECT_EQ(chords[4].tones, (std::vector<int>{0, 5, 7}));
    EXPECT_EQ(chords[5].root, 6);

    // In order: an unknown chord quality, a root that is no note name, an empty bar, a missing
    // closing bar line, a bad bass note and a lower-case root.
    for (const char* bad : {"Cmaj9 |", "H |", "C | |", "C", "G/H |", "c |"}) {
        std::vector<synth::Chord> out;
        EXPECT_FALSE(synth::parseChords(bad, 4, out)) << bad;
    }
}

TEST(SoundSynthNotation, VoicesChordsInRangeWithSmallMoves) {
    std::vector<synth::Chord> chords;
    ASSERT_TRUE(synth::parseChords("C | Am | F | G | Cmaj7 |", 4, chords));
    std::vector<int> previous;
    for (const synth::Chord& c : chords) {
        // Each voicing is chosen with the one before it in hand; the first chord gets an empty
        // list.
        const std::vector<int> v = synth::voiceChord(c, 55, 74, previous);
        ASSERT_EQ(v.size(), c.tones.size());
        // Compares pitch classes whatever their octave or order, and as multisets, so a doubled or
        // dropped tone is noticed.
        std::multiset<int> classes, want;
        for (int p : v) classes.insert(p % 12);
        for (int t : c.tones) want.insert((c.root + t) % 12);
        EXPECT_EQ(classes, want);
        EXPECT_GE(v.front(), 55);
        EXPECT_LE(v.back(), 74);
        // The difference is signed, so this also proves the voices ascend, which lets front() and
        // back() stand for the lowest and highest. In Cmaj7 the B and C must not end up a semitone
        // apart.
        for (std::size_t j = 1; j < v.size(); ++j) EXPECT_GT(v[j] - v[j - 1], 1) << "cluster";
        // Movement is compared voice by voice, so it is skipped for the first chord and for the
        // step from three voices to the four of Cmaj7.
        if (previous.size() == v.size()) {
            int moved = 0;
            for (std::size_t j = 0; j < v.size(); ++j) moved += std::abs(v[j] - previous[j]);
            // The sum over all voices, in semitones: going from C E G to C E A would cost 2.
            EXPECT_LE(moved, 7) << "voices jump";
        }
        previous = v;
    }
}

// ---------------------------------------------------------------------------------------
// WAV encoding

uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
    // Lowest byte first. Each byte is widened before the shift, so a top byte of 0x80 or more does
    // not run into the sign bit of an int.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string tag(const std::vector<uint8_t>& b, std::size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

TEST(SoundSynthWav, EncodesCanonicalHeaderAndLittleEndianSamples) {
    struct Case {
        int channels, rate;
        std::vector<int16_t> samples;
    };
    // The cases cover negative and extreme samples, both channel counts, a second rate, and a
    // sound without samples, which must still give a complete 44-byte header.
    for (const Case& c : {Case{1, 44100, {0x1234, -2, 32767}}, Case{2, 22050, {-32768, 1, 5, -5}}, Case{2, 44100, {}}}) {
        Pcm pcm;
        pcm.channels = c.channels;
        pcm.sampleRate = c.rate;
        pcm.samples = c.samples;
        const std::vector<uint8_t> b = encodeWav(pcm);
        const uint32_t data = uint32_t(c.samples.size() * 2);
        // An assertion, because the reads below index the bytes without a bounds check.
        ASSERT_EQ(b.size(), 44u + data);
        EXPECT_EQ(tag(b, 0), "RIFF");
        // The RIFF size leaves out its own tag and size field, 8 bytes: three samples make 6 data
        // bytes, a file of 50 and a value of 42 here.
        EXPECT_EQ(u32(b, 4), 36u + data);
        EXPECT_EQ(tag(b, 8), "WAVE");
        EXPECT_EQ(tag(b, 12), "fmt ");
        EXPECT_EQ(u32(b, 16), 16u);
        EXPECT_EQ(u16(b, 20), 1u);
        EXPECT_EQ(u16(b, 22), uint16_t(c.channels));
        EXPECT_EQ(u32(b, 24), uint32_t(c.rate));
        // Bytes per second: 22050 frames of two 2-byte samples give 88200.
        EXPECT_EQ(u32(b, 28), uint32_t(c.rate * c.channels * 2));
        EXPECT_EQ(u16(b, 32), uint16_t(c.channels * 2));
        EXPECT_EQ(u16(b, 34), 16u);
        EXPECT_EQ(tag(b, 36), "data");
        EXPECT_EQ(u32(b, 40), data);
        for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_EQ(int16_t(u16(b, 44 + 2 * i)), c.samples[i]);
    }
}

TEST(SoundSynthWav, WritesTheEncodedBytesAndReportsFailure) {
    const Pcm& pcm = sound("switchPress");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "halvo_sound_synth_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "switchPress.wav").string();
    ASSERT_TRUE(writeWav(pcm, path));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, encodeWav(pcm));
    std::filesystem::remove_all(dir);

    // The directory was removed just above, so the file cannot be opened, and writeWav must return
    // false rather than create the missing folders.
    EXPECT_FALSE(writeWav(pcm, (dir / "missing" / "x.wav").string()));
}

TEST(SoundSynthPcm, SecondsCountsFrames) {
    Pcm pcm;
    // A new Pcm is stereo at 44100 Hz, so these 264600 samples are 132300 frames, or 3 s. Read as
    // mono, the same samples last twice as long.
    pcm.samples.resize(44100 * 2 * 3);
    EXPECT_DOUBLE_EQ(pcm.seconds(), 3.0);
    pcm.channels = 1;
    EXPECT_DOUBLE_EQ(pcm.seconds(), 6.0);
    // No channels means no frames: the answer is 0, not a division by zero.
    pcm.channels = 0;
    EXPECT_EQ(pcm.seconds(), 0.0);
}

}  // namespace
}  // namespace halvo
