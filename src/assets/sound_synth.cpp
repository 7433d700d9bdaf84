#include "assets/sound_synth.h"

#include <algorithm>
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

const std::vector<CueRecipe>& cueRecipes() {
    static const std::vector<CueRecipe> kRecipes = {
        {"jump0", false, [](Pcm& p) { makeJump(0, p); }},
        {"jump1", false, [](Pcm& p) { makeJump(1, p); }},
        {"jump2", false, [](Pcm& p) { makeJump(2, p); }},
        {"circuit", false, makeCircuit},
        {"levelMove", true, makeLevelMove},
        {"levelStop", false, makeLevelStop},
        {"bouncy", false, makeBouncy},
        {"switchPress", false, makeSwitchPress},
        {"monsterIdle0", false, [](Pcm& p) { makeMonsterIdle(0, p); }},
        {"monsterIdle1", false, [](Pcm& p) { makeMonsterIdle(1, p); }},
        {"monsterAttack0", false, [](Pcm& p) { makeMonsterAttack(0, p); }},
        {"monsterAttack1", false, [](Pcm& p) { makeMonsterAttack(1, p); }},
        {"monsterDie", false, makeMonsterDie},
        {"keyboard0", false, [](Pcm& p) { makeKeyboard(0, p); }},
        {"keyboard1", false, [](Pcm& p) { makeKeyboard(1, p); }},
        {"keyboard2", false, [](Pcm& p) { makeKeyboard(2, p); }},
        {"keyboard3", false, [](Pcm& p) { makeKeyboard(3, p); }},
        {"doorOpen", false, makeDoorOpen},
        {"step0", false, [](Pcm& p) { makeStep(0, p); }},
        {"step1", false, [](Pcm& p) { makeStep(1, p); }},
        {"step2", false, [](Pcm& p) { makeStep(2, p); }},
        {"die", false, makeDie},
        {"win", false, makeWin},
        {"tubeActive", true, makeTubeActive},
        {"ambient", true, makeAmbient},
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

bool synthesizeSound(std::string_view id, Pcm& out) {
    out = Pcm{};
    if (const synth::CueRecipe* cue = findCue(id)) {
        cue->make(out);
        return true;
    }
    if (const std::optional<synth::Song> song = songOf(id)) {
        synth::renderSong(*song, out);
        return true;
    }
    return false;
}

bool synthesizeSoundInto(std::string_view id, const SampleRoom& room) {
    if (const std::optional<synth::Song> song = songOf(id)) {
        int16_t* out = room(synth::kSampleRate, 2, 2 * synth::songFrames(*song));
        if (!out) return false;
        synth::renderSong(*song, out);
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
