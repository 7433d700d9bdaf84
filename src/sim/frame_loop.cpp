// The engine's heartbeat: one frame per tick, pause and resume, the engine's own keys and
// the report of the outcome.

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/enemy.h"
#include "sim/collision.h"
#include "sim/player.h"
#include "sim/player_control.h"
#include "sim/engine.h"
#include "world/number_text.h"

namespace halvo {

void HalvosEngine::startEngine() {
    tickConnection_ = platform.root.frameTick.connect([this] { loop(); });
}

void HalvosEngine::loop() {
    if (paused) return;
    // Counts frames, not seconds; paused frames are left out by the return above, and the count
    // stops at a win.
    if (!win) roundTime += 1;
    // Cleared before the steps, so that however many of them ask for a re-evaluation, it runs
    // once, at the end of the frame.
    checkShiftNow = false;
    control->loop_main();
    loop_movePlayer();
    loop_blockPlayer();
    loop_tubePlayer();
    loop_followPlayer();
    loop_animatePlayer();
    loop_slideLayers();
    loop_checkWin();
    loop_moveAndBlockEnemies();
    loop_monsterPickup();
    loop_attackPlayer();
    loop_moveCarriables();
    loop_checkSwitches();
    loop_animateEffects();
    if (!editor) loop_hideBlocks();
    if (checkShiftNow) checkShiftChange();
}

void HalvosEngine::loop_checkWin() {
    // A running end timer means the outcome is settled, so a robot already lost cannot win during
    // the wait.
    if (endTimer || win) return;
    const Player& p = *player;
    // The first point outside the gate ends the check, so the robot has to be inside with all
    // four.
    for (const Node* point : {p.col_bottom, p.col_top, p.col_right2, p.col_left2}) {
        if (!isPointInBlock(p.x + point->x, p.y + point->y, *gate, true)) return;
    }
    control->destroy();
    win = true;
    // Dividing by 30 turns frames into seconds: 90 frames are logged as 3.
    platform.log("stage " + stageNum + " won in " + formatNumber(roundTime / 30) + " s");
    player->playAnim("win");
    SoundControl::playerWin();
    endTimer = platform.clock.startTimer(WINWAIT, [this] { endTimerComplete(); });
}

void HalvosEngine::stageLost() {
    // The first outcome stands: a touch during the wait after a win or loss changes nothing and
    // does not restart the timer.
    if (endTimer) return;
    player->playAnim("dead");
    dead = true;
    SoundControl::playerDie();
    control->destroy();
    endTimer = platform.clock.startTimer(LOSSWAIT, [this] { endTimerComplete(); });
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
    // pause silenced every sound, so the ambience has to be started afresh.
    SoundControl::ambientStart();
}

void HalvosEngine::keyboarded(KeyEvent& e) {
    if (e.keyCode != keycode::BACK && e.keyCode != keycode::BACKSPACE) return;
    // The event is finished with before giveUp, because the engine may be gone when that returns.
    e.stopImmediatePropagation();
    e.preventDefault();
    giveUp();
}

void HalvosEngine::giveUp() {
    // The shell destroys this engine inside the report; nothing of it is touched afterwards.
    ended.emit(false, stageNum);
}

void HalvosEngine::endTimerComplete() {
    // Moving the timer to a local keeps it alive through its own callback, even if the report
    // leads to destroy, which resets endTimer.
    auto timer = std::move(endTimer);  // released when this handler returns
    ended.emit(win, stageNum);
}


}  // namespace halvo
