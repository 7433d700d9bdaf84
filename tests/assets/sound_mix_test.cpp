// The game's mix as a player hears it: each sound's loudness as the synthesizer makes it,
// plus the volume the sound manager plays it at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "assets/sound_synth.h"
#include "audio/sound_control.h"
#include "platform/audio_backend.h"
#include "platform/random.h"

namespace halvo {
namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// The volume every sound starts at, taken from the sound manager itself: each cue and loop
// operation is played (often enough to reach every variant) and so is each music piece,
// with sound and music switched on.
std::map<std::string, double> playVolumes() {
    RecordingAudio audio;
    Random random{11};
    SoundControl::attach(&audio, &random);
    SoundControl::musicVolume = SoundControl::DEFAULTMUSICVOL;
    SoundControl::effectsVolume = 1;
    using S = SoundControl;
    for (void (*play)() : {S::playerJump, S::circuitConnect, S::levelMove, S::levelStop, S::bouncy, S::switched,
                           S::monsterIdle, S::monsterAttack, S::monsterDie, S::keyboard, S::door, S::step,
                           S::playerDie, S::playerWin, S::tubesActive, S::ambientStart}) {
        for (int i = 0; i < 60; ++i) {
            play();
            SoundControl::tubesInactive();  // so the tube hum starts again
        }
    }
    for (const std::string& id : musicIds()) SoundControl::playMusic(id);
    std::map<std::string, double> volumes;
    for (const RecordingAudio::Entry& e : audio.log) {
        if (!e.start) continue;
        const auto [it, fresh] = volumes.emplace(e.id, e.volume);
        EXPECT_TRUE(fresh || it->second == e.volume) << e.id << " plays at more than one volume";
    }
    SoundControl::attach(nullptr, nullptr);
    return volumes;
}

struct Level {
    double fileRms, filePeak;  // dBFS
    double volume;             // 0 when the manager never plays the sound
    double rms() const { return fileRms + 20.0 * std::log10(volume); }
    double peak() const { return filePeak + 20.0 * std::log10(volume); }
};

// Every sound the game plays, made once per run (the music takes a while).
const std::map<std::string, Level>& levels() {
    static const std::map<std::string, Level> kLevels = [] {
        const std::map<std::string, double> volumes = playVolumes();
        std::vector<std::string> ids = cueSoundIds();
        ids.insert(ids.end(), musicIds().begin(), musicIds().end());
        std::map<std::string, Level> out;
        for (const std::string& id : ids) {
            Pcm pcm;
            EXPECT_TRUE(synthesizeSound(id, pcm)) << id;
            const Loudness l = measureLoudness(pcm, isLoopSound(id));
            const auto v = volumes.find(id);
            out[id] = {l.rmsDb, l.peakDb, v == volumes.end() ? 0.0 : v->second};
        }
        return out;
    }();
    return kLevels;
}

std::string table() {
    std::string text = "sound            file RMS  file peak  volume  played RMS  played peak\n";
    char line[128];
    for (const auto& [id, l] : levels()) {
        std::snprintf(line, sizeof line, "%-16s %8.1f  %9.1f  %6.2f  %10.1f  %11.1f\n", id.c_str(), l.fileRms,
                      l.filePeak, l.volume, l.rms(), l.peak());
        text += line;
    }
    return text;
}

// The mix, as played: a sound's RMS in dB over another's. A row holds for every sound whose
// id begins with `sound`.
struct Range {
    const char* sound;
    const char* over;
    double lo, hi;
};
const std::vector<Range> kRanges = {
    // The stage's end stands well out of the music, yet the music stays a full bed.
    {"win", "menu1", 8, 10},
    {"win", "game1", 8, 10},
    {"die", "menu1", 8, 10},
    {"die", "game1", 8, 10},
    // What tells the player the stage changed is clearly heard over the stage's music.
    {"circuit", "game1", 3, kNone},
    {"doorOpen", "game1", 3, kNone},
    {"switchPress", "game1", 3, kNone},
    // Menu blips: over the menu music, under the win.
    {"keyboard", "menu1", 2, kNone},
    {"keyboard", "win", -kNone, -3},
    // The robot's and the monsters' actions are heard, but nothing is as loud as the end.
    {"jump", "game1", 2, kNone},
    {"bouncy", "game1", 2, kNone},
    {"levelStop", "game1", 2, kNone},
    {"monster", "game1", 2, kNone},
    {"jump", "win", -kNone, -1},
    {"bouncy", "win", -kNone, -1},
    {"levelStop", "win", -kNone, -1},
    {"monster", "win", -kNone, -1},
    {"circuit", "win", -kNone, -1},
    {"doorOpen", "win", -kNone, -1},
    {"switchPress", "win", -kNone, -1},
    // The loops and the footsteps lie under the music, so they mask no cue, but not lost.
    {"levelMove", "game1", -10, 0},
    {"tubeActive", "game1", -10, 0},
    {"ambient", "game1", -10, 0},
    {"step", "game1", -15, 0},
};

TEST(SoundMix, EverySoundHasAPlayVolume) {
    for (const auto& [id, l] : levels()) EXPECT_GT(l.volume, 0.0) << id << " is never played";
}

TEST(SoundMix, SoundsSitInTheirRangesAsPlayed) {
    const std::map<std::string, Level>& all = levels();
    for (const Range& r : kRanges) {
        const auto over = all.find(r.over);
        ASSERT_NE(over, all.end()) << r.over;
        int rows = 0;
        for (const auto& [id, l] : all) {
            if (id.rfind(r.sound, 0) != 0) continue;
            ++rows;
            const double d = l.rms() - over->second.rms();
            EXPECT_TRUE(d >= r.lo && d <= r.hi)
                << id << " is " << d << " dB over " << r.over << ", not in [" << r.lo << ", " << r.hi << "]";
        }
        EXPECT_GT(rows, 0) << "no sound " << r.sound;
    }
    if (HasFailure()) std::printf("%s", table().c_str());
}

TEST(SoundMix, NothingClipsInTheFileOrAsPlayed) {
    for (const auto& [id, l] : levels()) {
        EXPECT_LE(l.filePeak, -1.0) << id;
        EXPECT_LE(l.peak(), -1.0) << id;
    }
}

// A tone and silence of known level: the RMS is over the loudest 300 ms of a cue, over all
// of a loop.
TEST(SoundMix, MeasuresLoudnessOverTheLoudestStretch) {
    Pcm pcm;
    pcm.channels = 1;
    pcm.samples.assign(3 * 44100, 0);
    for (std::size_t i = 44100; i < 2 * 44100; ++i) {
        pcm.samples[i] = int16_t(std::lround(16384.0 * std::sin(6.283185307179586 * double(i) / 100.0)));
    }
    const Loudness cue = measureLoudness(pcm, false);
    EXPECT_NEAR(cue.rmsDb, -9.03, 0.01);  // half scale, and a sine's RMS is 1/sqrt 2 of its peak
    EXPECT_NEAR(cue.peakDb, -6.02, 0.01);
    EXPECT_NEAR(measureLoudness(pcm, true).rmsDb, -9.03 - 4.77, 0.01);  // a third of the loop sounds
    pcm.samples.resize(4410);  // 100 ms of silence: shorter than the stretch
    pcm.samples[4000] = 32767;
    EXPECT_NEAR(measureLoudness(pcm, false).rmsDb, 20.0 * std::log10(1.0 / std::sqrt(4410.0)), 0.01);
    EXPECT_EQ(measureLoudness(Pcm{}, false).rmsDb, Loudness{}.rmsDb);
}

// Not run by default: prints the mix, for whoever tunes it
// (--gtest_also_run_disabled_tests --gtest_filter=SoundMix.DISABLED_PrintsTheTable).
TEST(SoundMix, DISABLED_PrintsTheTable) { std::printf("%s", table().c_str()); }

}  // namespace
}  // namespace halvo
