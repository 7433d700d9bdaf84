/*
 * Plays the game's cues, its background loops and its music through the attached backend, keeping
 * the channel of what may have to be stopped later. Cues and loops go through playGlobalSound,
 * which loads an id on its first use and then starts it. Music is played once from a chosen point,
 * and the end of that pass starts the long repeat. Without a backend nothing sounds, so attach
 * comes first.
 */
#include "audio/sound_control.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"

namespace halvo {

// Channels held from before are forgotten here, not stopped. Music starts at volume 0, so it is
// silent until something raises musicVolume.
void SoundControl::attach(AudioBackend* audio, Random* random) {
    audio_ = audio;
    random_ = random;
    music = movingSound = activeSound = ambientSound = NO_CHANNEL;
    mus.clear();
    lastMusic.clear();
    musicVolume = 0;
    effectsVolume = 1;
    loopPending_ = false;
    if (audio_) audio_->onComplete = onComplete;
    init();
}

void SoundControl::init() { soundLib.clear(); }

Channel SoundControl::playGlobalSound(const std::string& id, double volume, double pan,
                                      int loops) {
    if (!audio_) return NO_CHANNEL;
    if (!soundLib.count(id)) {
        // A failed load is not remembered, so the next call for the id tries again.
        if (!audio_->load(id)) return NO_CHANNEL;
        soundLib.insert(id);
    }
    return audio_->play(id, volume * effectsVolume, pan, loops, 0, false);
}

void SoundControl::playMusic(const std::string& id, bool force, bool resume) {
    // stopMusic leaves lastMusic set, so starting the same id after it takes force.
    if (id == lastMusic && !force) return;
    double f = 0;
    // The old place is read before lastMusic and music are overwritten, as a share of the length:
    // 30 s into a 60 s piece gives 0.5, and a new piece of 80 s starts at 40 s. The cap of 0.98
    // keeps the start short of the end.
    if (resume && music != NO_CHANNEL && audio_) {
        double len = audio_->lengthMs(lastMusic);
        if (len > 0) f = audio_->positionMs(music) / len;
    }
    lastMusic = id;
    // A fresh copy of the piece, not taken from the cue cache.
    mus = id;
    if (audio_) audio_->load(mus);
    f = std::min(f, 0.98);
    stopMusic();
    if (!audio_) return;
    double start = f * audio_->lengthMs(mus);
    music = audio_->play(mus, musicVolume, 0, 0, start, true);
    loopPending_ = music != NO_CHANNEL;
}

void SoundControl::onComplete(Channel ch) {
    // loopPending_ is set for the first pass only, so the end of a cue or of the repeat starts
    // nothing.
    if (ch == music && loopPending_) loopMusic();
}

void SoundControl::loopMusic() {
    if (audio_ && music != NO_CHANNEL) audio_->stop(music);
    loopPending_ = false;
    music = audio_ ? audio_->play(mus, musicVolume, 0, MUSICLOOPS, 0, true) : NO_CHANNEL;
}

void SoundControl::stopMusic() {
    if (audio_ && music != NO_CHANNEL) audio_->stop(music);
    music = NO_CHANNEL;
    loopPending_ = false;
}

std::string SoundControl::variant(const std::string& base, double factor) {
    // With 2.9 as the factor, a draw of 0.5 gives 1.45 and so jump1. Without a random source the
    // number is 0.
    double r = random_ ? random_->next() : 0;
    return base + std::to_string(static_cast<int>(std::floor(r * factor)));
}

void SoundControl::playerJump() { playGlobalSound(variant("jump", 2.9), 0.8); }
void SoundControl::circuitConnect() { playGlobalSound("circuit", 0.2); }
void SoundControl::levelMove() { movingSound = playGlobalSound("levelMove", 0.2, 0, LOOPFOREVER); }
void SoundControl::levelStop() {
    // The field stays set after the stop: the sliding step calls move and stop strictly in turn.
    if (movingSound != NO_CHANNEL && audio_) audio_->stop(movingSound);
    playGlobalSound("levelStop", 0.6);
}
void SoundControl::bouncy() { playGlobalSound("bouncy", 0.6); }
void SoundControl::switched() { playGlobalSound("switchPress", 0.6); }
void SoundControl::monsterIdle() { playGlobalSound(variant("monsterIdle", 1.9), 0.5); }
void SoundControl::monsterAttack() { playGlobalSound(variant("monsterAttack", 1.9), 0.5); }
void SoundControl::monsterDie() { playGlobalSound("monsterDie", 0.5); }
void SoundControl::keyboard() { playGlobalSound(variant("keyboard", 3.9), 0.8); }
void SoundControl::door() { playGlobalSound("doorOpen", 0.8); }
void SoundControl::step() { playGlobalSound(variant("step", 2.9), 0.1); }
void SoundControl::playerDie() { playGlobalSound("die", 0.8); }
void SoundControl::playerWin() { playGlobalSound("win", 0.8); }

void SoundControl::tubesActive() {
    // A loop already running is kept, so repeated calls do not stack sounds.
    if (activeSound != NO_CHANNEL) return;
    activeSound = playGlobalSound("tubeActive", 0.4, 0, LOOPFOREVER);
}

void SoundControl::tubesInactive() {
    if (activeSound != NO_CHANNEL && audio_) audio_->stop(activeSound);
    activeSound = NO_CHANNEL;
}

void SoundControl::ambientStart() {
    if (ambientSound != NO_CHANNEL && audio_) audio_->stop(ambientSound);
    ambientSound = playGlobalSound("ambient", 0.2, 0, LOOPFOREVER);
}

void SoundControl::stopAllSounds() {
    // The music is left running.
    for (Channel* ch : {&activeSound, &movingSound, &ambientSound}) {
        if (*ch != NO_CHANNEL && audio_) audio_->stop(*ch);
        *ch = NO_CHANNEL;
    }
}

}  // namespace halvo
