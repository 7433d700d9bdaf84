#include "assets/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include "assets/synth_cues.h"
#include "assets/synth_dsp.h"
#include "assets/synth_music.h"

namespace halvo {

double Pcm::seconds() const {
    if (channels <= 0 || sampleRate <= 0) return 0.0;
    return double(samples.size()) / double(channels) / double(sampleRate);
}

namespace synth {

namespace {

// The mix. Every sound is made at full scale, then set to the loudness its file has here
// (see measureLoudness). The game plays each at a volume of its own, so the levels are
// chosen for how they sound as played (the file's level plus the play volume in dB, noted
// beside each), against the music:
// - music: -26 as played, the bed everything else sits on;
// - the stage's end (win, die): 9 dB over the music, the loudest moments of the game;
// - what tells the player the stage changed (circuit, door, switch): 3.5 to 5 dB over it.
//   The circuit plays at the lowest volume of all, so it decides how low the music sits;
// - the robot's and the monsters' own actions: between those two tiers;
// - menu blips: 4 dB over the menu music and 5 under the win;
// - the loops and the monster's footsteps: under the music, so they mask no cue.
constexpr double kMusicLevel = -26.0;
constexpr double kWinLevel = -15.0;         // plays at 0.8: -16.9
constexpr double kDieLevel = -15.0;         // 0.8: -16.9
constexpr double kCircuitLevel = -8.5;      // 0.2: -22.5; made dense enough to get here
constexpr double kDoorLevel = -19.0;        // 0.8: -20.9
constexpr double kSwitchLevel = -17.5;      // 0.6: -21.9
constexpr double kJumpLevel = -18.0;        // 0.8: -19.9
constexpr double kBouncyLevel = -15.5;      // 0.6: -19.9
constexpr double kStopLevel = -15.5;        // 0.6: -19.9
constexpr double kIdleLevel = -17.0;        // 0.5: -23.0
constexpr double kAttackLevel = -13.5;      // 0.5: -19.5
constexpr double kMonsterDieLevel = -13.5;  // 0.5: -19.5
constexpr double kKeyboardLevel = -20.0;    // 0.8: -21.9
constexpr double kStepLevel = -16.5;        // 0.1: -36.5, a detail under everything
constexpr double kSlideLevel = -14.0;       // 0.2: -28.0
constexpr double kTubeLevel = -20.0;        // 0.4: -28.0
constexpr double kAmbientLevel = -16.0;     // 0.2: -30.0

}  // namespace

const std::vector<CueRecipe>& cueRecipes() {
    static const std::vector<CueRecipe> kRecipes = {
        {"jump0", false, [](Pcm& p) { makeJump(0, p); }, kJumpLevel},
        {"jump1", false, [](Pcm& p) { makeJump(1, p); }, kJumpLevel},
        {"jump2", false, [](Pcm& p) { makeJump(2, p); }, kJumpLevel},
        {"circuit", false, makeCircuit, kCircuitLevel},
        {"levelMove", true, makeLevelMove, kSlideLevel},
        {"levelStop", false, makeLevelStop, kStopLevel},
        {"bouncy", false, makeBouncy, kBouncyLevel},
        {"switchPress", false, makeSwitchPress, kSwitchLevel},
        {"monsterIdle0", false, [](Pcm& p) { makeMonsterIdle(0, p); }, kIdleLevel},
        {"monsterIdle1", false, [](Pcm& p) { makeMonsterIdle(1, p); }, kIdleLevel},
        {"monsterAttack0", false, [](Pcm& p) { makeMonsterAttack(0, p); }, kAttackLevel},
        {"monsterAttack1", false, [](Pcm& p) { makeMonsterAttack(1, p); }, kAttackLevel},
        {"monsterDie", false, makeMonsterDie, kMonsterDieLevel},
        {"keyboard0", false, [](Pcm& p) { makeKeyboard(0, p); }, kKeyboardLevel},
        {"keyboard1", false, [](Pcm& p) { makeKeyboard(1, p); }, kKeyboardLevel},
        {"keyboard2", false, [](Pcm& p) { makeKeyboard(2, p); }, kKeyboardLevel},
        {"keyboard3", false, [](Pcm& p) { makeKeyboard(3, p); }, kKeyboardLevel},
        {"doorOpen", false, makeDoorOpen, kDoorLevel},
        {"step0", false, [](Pcm& p) { makeStep(0, p); }, kStepLevel},
        {"step1", false, [](Pcm& p) { makeStep(1, p); }, kStepLevel},
        {"step2", false, [](Pcm& p) { makeStep(2, p); }, kStepLevel},
        {"die", false, makeDie, kDieLevel},
        {"win", false, makeWin, kWinLevel},
        {"tubeActive", true, makeTubeActive, kTubeLevel},
        {"ambient", true, makeAmbient, kAmbientLevel},
    };
    return kRecipes;
}

}  // namespace synth

namespace {

const synth::CueRecipe* findCue(std::string_view id) {
    const auto& recipes = synth::cueRecipes();
    const auto it = std::find_if(recipes.begin(), recipes.end(),
                                 [&](const synth::CueRecipe& r) { return id == r.id; });
    return it == recipes.end() ? nullptr : &*it;
}

// The song behind a music id, if the id is one.
std::optional<synth::Song> songOf(std::string_view id) {
    if (id == "menu1") return synth::menuSong();
    if (id == "game1") return synth::gameSong();
    return std::nullopt;
}

constexpr double kFullScale = 32768.0;  // of 16-bit samples

// Squares of 16-bit samples summed in 64-bit integers: exact, so the level (and the gain
// made from it) is the same on every platform.
struct Energy {
    uint64_t loudest = 0;   // over the loudest window
    std::size_t count = 0;  // samples in that window
};

Energy energyOf(const int16_t* samples, std::size_t count, int channels, bool loop) {
    Energy e;
    const std::size_t ch = std::size_t(std::max(1, channels));
    const std::size_t frames = count / ch;
    auto frameEnergy = [&](std::size_t f) {
        uint64_t sum = 0;
        for (std::size_t c = 0; c < ch; ++c) {
            const int64_t v = samples[f * ch + c];
            sum += uint64_t(v * v);
        }
        return sum;
    };
    const std::size_t window =
        loop ? frames : std::min(frames, synth::secondsToSamples(Loudness::kLoudestSeconds));
    uint64_t sum = 0;
    for (std::size_t f = 0; f < window; ++f) sum += frameEnergy(f);
    e.loudest = sum;
    for (std::size_t f = window; f < frames; ++f) {
        sum += frameEnergy(f) - frameEnergy(f - window);
        e.loudest = std::max(e.loudest, sum);
    }
    e.count = window * ch;
    return e;
}

// Brings a sound made at full scale down to `levelDb`. It is never raised: its peak, made
// at -1 dBFS, stays there or under.
void setLevel(int16_t* samples, std::size_t count, int channels, bool loop, double levelDb) {
    const Energy e = energyOf(samples, count, channels, loop);
    if (e.count == 0 || e.loudest == 0) return;
    const double rms = std::sqrt(double(e.loudest) / double(e.count));
    const double gain = std::min(1.0, kFullScale * synth::dbToGain(levelDb) / rms);
    if (gain == 1.0) return;
    for (std::size_t i = 0; i < count; ++i) samples[i] = synth::quantise(float(double(samples[i]) * gain));
}

void putU16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t((v >> 8) & 0xFF);
}

void putU32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    putU16(out, at, v & 0xFFFF);
    putU16(out, at + 2, v >> 16);
}

}  // namespace

const std::vector<std::string>& cueSoundIds() {
    static const std::vector<std::string> kIds = [] {
        std::vector<std::string> ids;
        for (const auto& r : synth::cueRecipes()) ids.emplace_back(r.id);
        return ids;
    }();
    return kIds;
}

const std::vector<std::string>& musicIds() {
    static const std::vector<std::string> kIds = {"menu1", "game1"};
    return kIds;
}

bool isLoopSound(std::string_view id) {
    if (const synth::CueRecipe* cue = findCue(id)) return cue->loop;
    const auto& music = musicIds();
    return std::find(music.begin(), music.end(), id) != music.end();
}

Loudness measureLoudness(const Pcm& pcm, bool loop) {
    const Energy e = energyOf(pcm.samples.data(), pcm.samples.size(), pcm.channels, loop);
    Loudness l;
    if (e.count > 0 && e.loudest > 0) {
        l.rmsDb = 10.0 * std::log10(double(e.loudest) / double(e.count) / (kFullScale * kFullScale));
    }
    int peak = 0;
    for (int16_t v : pcm.samples) peak = std::max(peak, std::abs(int(v)));
    if (peak > 0) l.peakDb = 20.0 * std::log10(double(peak) / kFullScale);
    return l;
}

bool synthesizeSound(std::string_view id, Pcm& out) {
    out = Pcm{};
    if (const synth::CueRecipe* cue = findCue(id)) {
        cue->make(out);
        setLevel(out.samples.data(), out.samples.size(), out.channels, cue->loop, cue->levelDb);
        return true;
    }
    if (const std::optional<synth::Song> song = songOf(id)) {
        synth::renderSong(*song, out);
        setLevel(out.samples.data(), out.samples.size(), out.channels, true, synth::kMusicLevel);
        return true;
    }
    return false;
}

bool synthesizeSoundInto(std::string_view id, const SampleRoom& room) {
    if (const std::optional<synth::Song> song = songOf(id)) {
        int16_t* out = room(synth::kSampleRate, 2, 2 * synth::songFrames(*song));
        if (!out) return false;
        synth::renderSong(*song, out);
        setLevel(out, 2 * synth::songFrames(*song), 2, true, synth::kMusicLevel);
        return true;
    }
    // A cue is small: made as usual, then copied.
    Pcm pcm;
    if (!synthesizeSound(id, pcm)) return false;
    int16_t* out = room(pcm.sampleRate, pcm.channels, pcm.samples.size());
    if (!out) return false;
    std::copy(pcm.samples.begin(), pcm.samples.end(), out);
    return true;
}

std::vector<uint8_t> encodeWav(const Pcm& pcm) {
    const uint32_t channels = uint32_t(std::max(1, pcm.channels));
    const uint32_t rate = uint32_t(std::max(1, pcm.sampleRate));
    const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
    std::vector<uint8_t> out(44 + std::size_t(dataBytes));
    const auto tag = [&](std::size_t at, const char* four) { std::copy(four, four + 4, out.begin() + long(at)); };
    tag(0, "RIFF");
    putU32(out, 4, 36 + dataBytes);
    tag(8, "WAVE");
    tag(12, "fmt ");
    putU32(out, 16, 16);  // PCM fmt chunk size
    putU16(out, 20, 1);   // integer PCM
    putU16(out, 22, channels);
    putU32(out, 24, rate);
    putU32(out, 28, rate * channels * 2);  // byte rate
    putU16(out, 32, channels * 2);         // block align
    putU16(out, 34, 16);                   // bits per sample
    tag(36, "data");
    putU32(out, 40, dataBytes);
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) putU16(out, 44 + 2 * i, uint16_t(pcm.samples[i]));
    return out;
}

bool writeWav(const Pcm& pcm, const std::string& path) {
    const std::vector<uint8_t> bytes = encodeWav(pcm);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    return bool(file);
}

}  // namespace halvo
