#pragma once
// The one sound manager. It has no instances: cues, the three background loops and the
// music belong to the class and live as long as the process. Each thread has a manager of
// its own, so that stages checked side by side on worker threads never share one; the game
// itself runs on one thread.

#include <set>
#include <string>

#include "platform/audio_backend.h"

namespace halvo {

class Random;

class SoundControl {
public:
    static constexpr double DEFAULTMUSICVOL = 1;
    static constexpr int LOOPFOREVER = 999999;
    static constexpr int MUSICLOOPS = 99999999;

    // Binds the manager to the platform's audio and random source and empties the cache.
    static void attach(AudioBackend* audio, Random* random);
    static void init();

    static Channel playGlobalSound(const std::string& id, double volume = 1, double pan = 0,
                                   int loops = 0);
    static void playMusic(const std::string& id, bool force = false, bool resume = false);
    static void loopMusic();
    static void stopMusic();

    static void playerJump();
    static void circuitConnect();
    static void levelMove();
    static void levelStop();
    static void bouncy();
    static void switched();
    static void monsterIdle();
    static void monsterAttack();
    static void monsterDie();
    static void keyboard();
    static void door();
    static void step();
    static void playerDie();
    static void playerWin();
    static void tubesActive();
    static void tubesInactive();
    static void ambientStart();
    static void stopAllSounds();

    // Class-wide state.
    static inline thread_local std::set<std::string> soundLib;  // ids loaded so far
    static inline thread_local Channel music = NO_CHANNEL;
    static inline thread_local std::string mus;  // the music piece last loaded
    static inline thread_local std::string lastMusic;
    static inline thread_local Channel movingSound = NO_CHANNEL;
    static inline thread_local Channel activeSound = NO_CHANNEL;
    static inline thread_local Channel ambientSound = NO_CHANNEL;
    static inline thread_local double musicVolume = 0;
    static inline thread_local double effectsVolume = 1;

private:
    static std::string variant(const std::string& base, double factor);
    static void onComplete(Channel ch);
    static inline thread_local AudioBackend* audio_ = nullptr;
    static inline thread_local Random* random_ = nullptr;
    static inline thread_local bool loopPending_ = false;
};

}  // namespace halvo
