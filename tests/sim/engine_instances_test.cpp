// Engines never meet: each draws its frame chances from its own platform and hears its own
// clips' frame actions, so two stages can run side by side in one process (the stage server
// checks stages on several threads) and dropping one leaves the other as it would have been.

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_control.h"
#include "platform/bounded_read.h"
#include "platform/platform.h"
#include "shell/builtin_stages.h"
#include "shell/catalogue.h"
#include "sim/enemy.h"
#include "sim/key_script.h"
#include "sim/make_engine.h"
#include "sim/player.h"
#include "test_support.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

// A stage that leans on the frame chances and frame actions: the robot drops onto lava and
// dies (the dying stretch throws sparks and smoke from the robot's frames, at heights drawn
// by chance), its head picks faces by chance, and a monster far away idles.
const std::string DYING = test::stage(
    "<lavas><b x=\"-8\" y=\"0\" sx=\"4\" sy=\"1\" /></lavas>"
    "<blocks><b x=\"6\" y=\"2\" sx=\"8\" sy=\"1\" /></blocks>"
    "<enemies><b x=\"400\" y=\"80\" /></enemies><gate x=\"20\" y=\"-5\" />");

// One headless stage of its own: a platform, an engine playing scripted keys, and the
// thread's sound manager playing through that platform unless `sound` is off.
struct Playing {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;
    KeyScript script;
    std::size_t heard = 0;  // the sounds already traced

    Playing(const std::string& text, std::vector<Hold> holds, bool sound = true) : script(std::move(holds)) {
        if (sound) SoundControl::attach(platform.audio.get(), &platform.random);
        StageDescription stage;
        std::string error;
        EXPECT_TRUE(readStageText(text, stage, error)) << error;
        engine = makeEngine(platform, platform.root, stage);
        engine->startEngine();
    }

    // Plays one frame and says what it showed: the robot, its head's face, the effects, the
    // monsters and the sounds that started.
    std::string frame() {
        script.step(platform.root);
        platform.runFrame();
        const HalvosEngine& e = *engine;
        std::ostringstream o;
        o << std::setprecision(17);
        const Player& p = *e.player;
        o << p.x << ' ' << p.y << ' ' << p.anim << ' ' << p.currentFrame() << ' ' << p.head->currentFrame()
          << " fx " << e.sparkEffects.size() << ' ' << e.smokeEffects.size();
        for (const auto& s : e.sparkEffects) o << ' ' << s->x << ',' << s->y;
        for (const auto& m : e.enemies) o << " m " << m->x << ' ' << m->y << ' ' << m->currentFrame();
        const auto& log = static_cast<RecordingAudio&>(*platform.audio).log;
        for (; heard < log.size(); ++heard) o << " + " << log[heard].id;
        return o.str();
    }
    std::vector<std::string> frames(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(frame());
        return out;
    }
};

TEST(EngineInstances, DroppingOneEngineMidStageLeavesTheOtherAsIfAlone) {
    constexpr int FRAMES = 200, DROPAT = 30;
    // Engines on one thread share its sound manager, which draws its variants from the source
    // it was given: here it has none and plays nothing, so each engine's draws are its own.
    SoundControl::attach(nullptr, nullptr);
    std::vector<std::string> alone = Playing(DYING, {}, false).frames(FRAMES);
    // The stage really makes use of the chances and actions a trace could lose: the robot
    // dies, throws sparks, and its head turns to another face.
    bool died = false, sparked = false;
    for (const auto& f : alone) {
        died = died || f.find(" dead ") != std::string::npos;
        sparked = sparked || f.find(" fx 0 ") == std::string::npos;
    }
    ASSERT_TRUE(died && sparked) << alone.back();

    auto first = std::make_unique<Playing>(DYING, std::vector<Hold>{}, false);
    Playing second(DYING, {}, false);
    std::vector<std::string> beside;
    for (int f = 0; f < FRAMES; ++f) {
        if (first && f == DROPAT) {
            first->engine->destroy();
            first.reset();
        }
        if (first) first->frame();
        beside.push_back(second.frame());
    }
    EXPECT_EQ(beside, alone);
}

// The built-in stages with monsters, played on two threads at once, give the traces they
// give when each is played alone.
TEST(EngineInstances, TwoStagesOnTwoThreadsPlayAsTheyDoAlone) {
    if (!test::builtinStagesRequired() && !test::missingBuiltinStages().empty()) GTEST_SKIP();
    Catalogue catalogue = readCatalogue(CATALOGUETEXT);
    struct Job {
        int stage;
        std::vector<Hold> holds;
        std::vector<std::string> trace;
    };
    std::vector<Job> jobs;
    for (int n : {19, 20}) {
        std::string inputs, error;
        ASSERT_EQ(readBoundedFile(test::builtinStageFile(n, ".inputs"), MAXSTAGETEXT, inputs), BoundedRead::ok);
        Job job{n, {}, {}};
        ASSERT_TRUE(parseInputs(inputs, job.holds, error)) << error;
        jobs.push_back(std::move(job));
    }
    auto play = [&](const Job& job) {
        return Playing(catalogue.at(job.stage), job.holds).frames(static_cast<int>(inputFrames(job.holds)) + 90);
    };
    std::vector<std::vector<std::string>> alone;
    for (const Job& job : jobs) alone.push_back(play(job));

    std::vector<std::thread> threads;
    for (Job& job : jobs) threads.emplace_back([&] { job.trace = play(job); });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].trace, alone[i]) << "stage " << jobs[i].stage;
    // The traces are long enough to have met monsters, sounds and the win.
    EXPECT_NE(alone[1].back().find(" m "), std::string::npos);
}

}  // namespace
}  // namespace halvo
