#pragma once
// The recipes for every game sound that is not music: one-shot cues and the stage loops.

#include <vector>

#include "assets/sound_synth.h"

namespace halvo::synth {

struct CueRecipe {
    const char* id;
    bool loop;  // made as an exact loop: the last sample runs into the first
    void (*make)(Pcm& out);
    double levelDb;  // the file's loudness in the mix (see measureLoudness)
};

// In the order the game lists them.
const std::vector<CueRecipe>& cueRecipes();

// Split by theme: the robot and the stage machinery, the creatures and the interface,
// and the long background loops.
void makeJump(int variant, Pcm& out);
void makeCircuit(Pcm& out);
void makeLevelStop(Pcm& out);
void makeBouncy(Pcm& out);
void makeSwitchPress(Pcm& out);
void makeDoorOpen(Pcm& out);
void makeDie(Pcm& out);
void makeWin(Pcm& out);

void makeMonsterIdle(int variant, Pcm& out);
void makeMonsterAttack(int variant, Pcm& out);
void makeMonsterDie(Pcm& out);
void makeKeyboard(int variant, Pcm& out);
void makeStep(int variant, Pcm& out);

void makeLevelMove(Pcm& out);
void makeTubeActive(Pcm& out);
void makeAmbient(Pcm& out);

}  // namespace halvo::synth
