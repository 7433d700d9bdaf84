// The engine's heartbeat: one frame per tick, pause and resume, the engine's own keys and
// the report of the outcome.

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "sim/enemy.h"
#include "sim/player.h"
#include "world/engine.h"

namespace halvo {

void HalvosEngine::startEngine() {
    tickConnection_ = platform.root.frameTick.connect([this] { loop(); });
}

void HalvosEngine::loop() {
    if (paused) return;
    if (!win) roundTime += 1;
    checkShiftNow = false;
    if (checkShiftNow) checkShiftChange();
}

void HalvosEngine::pause() {
    paused = true;
    for (auto& m : enemies) m->stop();
    if (player) player->stop();
    SoundControl::stopAllSounds();
}

void HalvosEngine::unpause() {
    paused = false;
    for (auto& m : enemies) m->play();
    if (player) player->play();
    SoundControl::ambientStart();
}

void HalvosEngine::keyboarded(KeyEvent& e) {
    if (e.keyCode != keycode::BACK && e.keyCode != keycode::BACKSPACE) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    // The shell destroys this engine inside the call; nothing of it is touched afterwards.
    if (main) main->stageEnd(false, stageNum);
}

void HalvosEngine::endTimerComplete() {
    auto timer = std::move(endTimer);  // released when this handler returns
    if (main) main->stageEnd(win, stageNum);
}

void HalvosEngine::checkShiftChange() { lineUpLayers(); }

}  // namespace halvo
