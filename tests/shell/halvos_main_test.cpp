/*
 * Drives the game's shell by hand: a test builds a HalvoWrapper on a Platform, sends it keys,
 * pointer presses, window sizes and changes of focus, and looks at which of engine, select screen
 * and pause panel is up and what music was started. Game time passes only when a test runs frames.
 * The shell replaces its engine from inside event handlers, and the old one is parked until the
 * deferred objects are released, so a pointer kept to it is good only until then. The Shell
 * fixture cuts the catalogue down to stage 5, which tells a stage's own text from the fallback.
 */
#include "shell/halvos_main.h"
#include "shell/pause_screen.h"
#include "shell/stage_cards.h"

#include <gtest/gtest.h>

#include "audio/sound_control.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "world/leading_integer.h"
#include "shell/stage_select.h"
#include "sim/engine.h"

namespace halvo {
namespace {

// The scale is the smaller of width / 1024 and height / 912, and what is left over is shared
// between both sides. For 800 by 480 these are 0.78 and 0.526, so the height decides, and x is 400
// - 512 * 0.526 = 130.53.
TEST(WindowFitting, TheCanvasIsScaledToFitAndCentred) {
    struct Case {
        int w, h;
        double scale, x, y;
    } cases[] = {
        {1024, 912, 1, 0, 0},
        {2048, 912, 1, 512, 0},
        {512, 912, 0.5, 0, 228},
        {800, 480, 480.0 / 912, 400 - 512 * 480.0 / 912, 0},
        {1024, 456, 0.5, 256, 0},
    };
    Platform p;
    SoundControl::attach(p.audio.get(), &p.random);
    HalvoWrapper wrapper(p);
    // Before any resize notice the canvas stands at scale 1 in the corner.
    EXPECT_EQ(wrapper.main->scaleX, 1);
    EXPECT_EQ(wrapper.main->x, 0);
    EXPECT_EQ(wrapper.main->y, 0);
    // The sizes follow one another on the same wrapper, so each fit has to start from the full
    // canvas and not from the scale before it.
    for (const auto& c : cases) {
        p.root.dispatchResize(c.w, c.h);
        EXPECT_DOUBLE_EQ(wrapper.main->scaleX, c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(wrapper.main->scaleY, c.scale);
        EXPECT_NEAR(wrapper.main->x, c.x, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(wrapper.main->y, c.y, 1e-9);
    }
    EXPECT_NEAR(400 - 512 * 480.0 / 912, 130.53, 0.01);
}

// Blanks and a sign may come before the digits, and reading stops at the first character that is
// no digit. Without digits there is no value, so a key such as "published_9" does not count as a
// stage number. Too many digits give MAXSTAGENUMBER instead of overflowing.
TEST(LeadingInteger, ReadsTheDigitsAfterBlanksAndASign) {
    struct Case {
        const char* text;
        std::optional<int64_t> v;
    } cases[] = {{"7", 7},          {"  -3x", -3},  {"+12abc", 12},          {"published_9", std::nullopt},
                 {"", std::nullopt}, {"-", std::nullopt}, {"999999999999999999999999", MAXSTAGENUMBER}};
    for (const auto& c : cases) EXPECT_EQ(leadingInteger(c.text), c.v) << c.text;
    // spellsInteger is stricter: the whole text must be the number, with no blank before it and
    // nothing after it.
    EXPECT_TRUE(spellsInteger("20"));
    EXPECT_FALSE(spellsInteger("20a"));
    EXPECT_FALSE(spellsInteger(" 20"));
}

// The shell with a recording audio backend.
struct Shell : ::testing::Test {
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    HalvosMain* main = nullptr;

    // Sound is attached before the wrapper is made, as the select screen starts its menu music
    // while the shell starts.
    void SetUp() override {
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        main = wrapper->main.get();
        // The flow is tested on a catalogue of one stage: every other number is the fallback.
        main->stages.clear();
        // This stage has one block and the fallback has 15, so the number of blocks tells which of
        // the two was built.
        main->stages[5] = "<stage><blocks><b x=\"0\" y=\"0\" sx=\"9\" sy=\"1\" /></blocks><gate x=\"1\" y=\"1\" /></stage>";
    }
    // The cast holds because the platform's audio is a RecordingAudio, which notes what was
    // started instead of playing it.
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(*p.audio); }
    std::vector<std::string> music() { return audio().startedIds(true); }
    // Shown, and above everything else of the shell.
    bool selectShown() const {
        // Children are drawn in order, so the last one lies on top.
        return main->stageSelect->visible && main->children().back() == main->stageSelect.get();
    }
    double progress() const { return main->stageSelect->progress(); }
};

TEST_F(Shell, AWinGoesStraightOnToTheNextStageInPlayMode) {
    audio().log.clear();  // the select screen's menu music
    // Stage 4 starts in the editor and is not in the catalogue. Winning it must lead to 5 in play
    // mode, so the editor setting is not carried over.
    main->runStage(4, true);
    ASSERT_NE(main->engine, nullptr);
    EXPECT_TRUE(main->engine->editor);
    main->stageEnd(true, "4");
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "5");
    EXPECT_FALSE(main->engine->editor);
    EXPECT_EQ(main->engine->blocks.size(), 1u);  // stage 5's own text, not the fallback
    EXPECT_EQ(progress(), 5);
    EXPECT_FALSE(main->stageSelect->visible);
    EXPECT_EQ(music(), std::vector<std::string>{"game1"});  // one stage runs into the next
}

// A win goes on to the number after it, and 999 and 1000 do so too, while winning 20, the last
// real stage, ends at the select screen. A loss or a published stage ends there as well, but after
// a published win no menu music starts.
TEST_F(Shell, OutcomesOfStageEnd) {
    struct Case {
        const char* key;
        bool won;
        const char* next;  // "" for the select screen
        int64_t progress;
        bool menuMusic;
    } cases[] = {
        {"19", true, "20", 20, false},   {"20", true, "", 1, true},
        {"999", true, "1000", 1000, false}, {"1000", true, "1001", 1001, false},
        {"3", false, "", 1, true},       {"published_7", true, "", 1, false},
    };
    for (const auto& c : cases) {
        // Every case starts from progress 1, so a 1 afterwards means that nothing higher was
        // recorded.
        main->settingsStore->data["progress"] = 1;
        // Every key is given stage 5's single block, so the 15 blocks found afterwards belong to
        // the stage that followed.
        main->buildEngine(main->stages[5], false, c.key);
        audio().log.clear();
        main->stageEnd(c.won, c.key);
        if (*c.next) {
            ASSERT_NE(main->engine, nullptr) << c.key;
            EXPECT_EQ(main->engine->stageNum, c.next);
            EXPECT_EQ(main->engine->blocks.size(), 15u) << "fallback stage";
        } else {
            EXPECT_EQ(main->engine, nullptr) << c.key;
            EXPECT_TRUE(selectShown()) << c.key;
        }
        EXPECT_EQ(progress(), c.progress) << c.key;
        bool menu = !music().empty() && music().back() == "menu1";
        EXPECT_EQ(menu, c.menuMusic) << c.key;
        main->destroyEngine();
        // lastMusic is static and outlives a case. Setting it back lets each case begin as if a
        // stage's music had played last.
        SoundControl::lastMusic = "game1";
    }
}

TEST_F(Shell, BackspaceQuitsFromInsideTheEngineWhichStaysValidUntilTheEventIsDone) {
    main->runStage(1, false);
    HalvosEngine* engine = main->engine;
    KeyEvent e{keycode::BACKSPACE};
    p.root.dispatchKeyDown(e);
    EXPECT_TRUE(e.propagationStopped);
    EXPECT_TRUE(e.defaultPrevented);
    EXPECT_EQ(main->engine, nullptr);
    EXPECT_TRUE(selectShown());
    EXPECT_EQ(music().back(), "menu1");
    // Parked, not yet freed: the handler that quit still runs on it.
    EXPECT_EQ(p.deferredCount(), 1u);
    EXPECT_TRUE(engine->destroyed());
    // From here on the old engine is freed and the pointer kept above must not be used.
    p.releaseDeferred();
    // Other keys do nothing to a running stage.
    main->runStage(1, false);
    KeyEvent other{keycode::LEFT};
    p.root.dispatchKeyDown(other);
    EXPECT_NE(main->engine, nullptr);
}

TEST_F(Shell, QuittingDuringAnEndWaitCancelsIt) {
    main->runStage(1, false);
    HalvosEngine* engine = main->engine;
    engine->win = true;
    // Sets up by hand the state of a won stage that waits before it reports. The timer holds a
    // bare pointer to the engine, so quitting has to cancel it, or it would call into an engine
    // already given up.
    engine->endTimer = p.clock.startTimer(HalvosEngine::WINWAIT, [engine] { engine->endTimerComplete(); });
    KeyEvent e{keycode::BACK};
    p.root.dispatchKeyDown(e);
    EXPECT_TRUE(selectShown());
    // 100 frames are about 3333 ms, well past the 66 frames after which an end wait that was not
    // cancelled reports.
    for (int i = 0; i < 100; ++i) p.runFrame();
    EXPECT_EQ(main->engine, nullptr);  // no second report started another stage
    EXPECT_TRUE(selectShown());
}

TEST_F(Shell, AnEndWaitReportsAfterItsTimeAndTheWinChainsOn) {
    main->runStage(1, false);
    HalvosEngine* engine = main->engine;
    engine->win = true;
    engine->endTimer = p.clock.startTimer(HalvosEngine::WINWAIT, [engine] { engine->endTimerComplete(); });
    // 65 frames are about 2167 ms, just short of the wait, so the engine must still be the same
    // one.
    for (int i = 0; i < 65; ++i) p.runFrame();
    EXPECT_EQ(main->engine, engine);
    p.runFrame();  // 66 frames of 1000/30 ms are 2200 ms
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "2");
}

TEST_F(Shell, DeactivationPausesTheStageAndActivationRestartsTheMusic) {
    main->runStage(1, false);
    p.root.deactivated.emit();
    EXPECT_TRUE(main->engine->paused);
    EXPECT_EQ(SoundControl::music, NO_CHANNEL);
    audio().log.clear();
    p.root.activated.emit();
    EXPECT_FALSE(main->engine->paused);
    EXPECT_EQ(music(), std::vector<std::string>{"game1"});
    // With the stage given up, coming back has to start the select screen's music and not the
    // stage's.
    main->stageEnd(false, "1");
    audio().log.clear();
    p.root.deactivated.emit();
    p.root.activated.emit();
    EXPECT_EQ(music(), std::vector<std::string>{"menu1"});
}

// The tag "oops" is left open, so the text cannot be read. buildEngine has to find that out before
// it lets the old engine go, and returns false with that engine still in place.
TEST_F(Shell, AStageTextThatDoesNotParseLeavesTheRunningStageAlone) {
    main->runStage(1, false);
    HalvosEngine* engine = main->engine;
    EXPECT_FALSE(main->buildEngine("<stage><oops></stage>", false, "published_3"));
    EXPECT_EQ(main->engine, engine);
}

// The pause panel: Escape opens it over the running stage, which stops with its music, and
// its three buttons go on, start the stage again and leave it.
struct Pause : Shell {
    // A whole press, down and up, after which anything given up on the way is freed. An engine
    // pointer taken before a key that leaves the stage is therefore not valid after it.
    void key(int code) {
        KeyEvent e{code};
        p.root.dispatchKeyDown(e);
        KeyEvent up{code};
        p.root.dispatchKeyUp(up);
        p.releaseDeferred();
    }
    // Presses at the node's own origin turned into window coordinates, which works for a button
    // whose origin lies inside the area it answers to.
    void press(const Node& n) {
        Point at = n.localToGlobal({0, 0});
        p.root.dispatchPointerDown(at.x, at.y);
        p.root.dispatchPointerUp(at.x, at.y);
        p.releaseDeferred();
    }
    bool pauseShown() const {
        return main->pauseScreen->visible && main->children().back() == main->pauseScreen.get();
    }
};

TEST_F(Pause, EscapeStopsTheStageAndEscapeOrResumeGoesOn) {
    main->runStage(5, false);
    HalvosEngine* engine = main->engine;
    for (int i = 0; i < 10; ++i) p.runFrame();
    key(keycode::ESCAPE);
    EXPECT_TRUE(pauseShown());
    EXPECT_TRUE(engine->paused);
    EXPECT_EQ(SoundControl::music, NO_CHANNEL);
    for (int i = 0; i < 10; ++i) p.runFrame();
    // Ten frames ran before the pause and ten during it, and only the first ten count. The single
    // frame after the resume below makes it 11.
    EXPECT_EQ(engine->roundTime, 10) << "the frame loop stands still";
    audio().log.clear();
    key(keycode::ESCAPE);
    EXPECT_FALSE(main->pauseScreen->visible);
    EXPECT_FALSE(engine->paused);
    EXPECT_EQ(music(), std::vector<std::string>{"game1"});
    p.runFrame();
    EXPECT_EQ(engine->roundTime, 11);

    key(keycode::ESCAPE);
    // The button must do the same as a second Escape: hide the panel and go on with the same
    // engine.
    press(*main->pauseScreen->btnResume);
    EXPECT_FALSE(main->pauseScreen->visible);
    EXPECT_FALSE(engine->paused);
    EXPECT_EQ(main->engine, engine);
}

TEST_F(Pause, RestartStartsTheSameStageAfreshAndLeaveGivesItUp) {
    main->runStage(5, false);
    for (int i = 0; i < 10; ++i) p.runFrame();
    // Kept only to compare addresses. By then the press has released the parked engine, so nothing
    // may be read through it.
    HalvosEngine* first = main->engine;
    key(keycode::ESCAPE);
    press(*main->pauseScreen->btnRestartStage);
    ASSERT_NE(main->engine, nullptr);
    EXPECT_NE(main->engine, first);
    EXPECT_EQ(main->engine->stageNum, "5");
    EXPECT_EQ(main->engine->roundTime, 0);
    EXPECT_FALSE(main->engine->paused);
    EXPECT_FALSE(main->pauseScreen->visible);
    EXPECT_FALSE(main->stageSelect->visible);
    EXPECT_EQ(progress(), 1) << "neither a loss nor a win is recorded";

    // A published stage starts again from the text that came, not from a numbered slot.
    main->publishedStageID = "published_7";
    // loadedPublished names the stage after publishedStageID, which is why that is set first. The
    // gate at cell 2 marks this text, so the check after the restart can tell it from the
    // fallback.
    main->loadedPublished("<stage><blocks><b x=\"0\" y=\"0\" sx=\"3\" sy=\"1\" /></blocks><gate x=\"2\" y=\"1\" /></stage>");
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "published_7");
    key(keycode::ESCAPE);
    press(*main->pauseScreen->btnRestartStage);
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "published_7");
    // Cells are 40 units wide, so cell 2 stands at 80.
    EXPECT_EQ(main->engine->gate->x, 2 * 40) << "the published stage's gate, not the fallback's";

    main->runStage(5, false);
    key(keycode::ESCAPE);
    audio().log.clear();
    press(*main->pauseScreen->btnLeaveStage);
    EXPECT_EQ(main->engine, nullptr);
    EXPECT_TRUE(selectShown());
    EXPECT_FALSE(main->pauseScreen->parent());
    EXPECT_EQ(music(), std::vector<std::string>{"menu1"});
}

// A pause has two possible causes, the player or the lost focus. Activation lifts only one that
// the lost focus made, so a stage paused with Escape stays paused when the window loses focus and
// gets it back.
TEST_F(Pause, LosingFocusShowsThePanelAndOnlyThePlayersOwnPauseOutlastsIt) {
    main->runStage(5, false);
    HalvosEngine* engine = main->engine;
    p.root.deactivated.emit();
    EXPECT_TRUE(engine->paused);
    EXPECT_TRUE(pauseShown()) << "the player sees why it stopped";
    p.root.activated.emit();
    EXPECT_FALSE(engine->paused) << "coming back goes on, as before";
    EXPECT_FALSE(main->pauseScreen->visible);

    key(keycode::ESCAPE);
    p.root.deactivated.emit();
    p.root.activated.emit();
    EXPECT_TRUE(engine->paused) << "paused by the player, it waits for the player";
    EXPECT_TRUE(pauseShown());
    key(keycode::ESCAPE);
    EXPECT_FALSE(engine->paused);
}

// Escape opens the panel only for a stage in play. In the editor, or once the robot is dead and
// the stage is about to end, it must neither pause nor show anything.
TEST_F(Pause, EscapeDoesNothingInTheEditorOrTheEndWait) {
    main->runStage(5, true);
    key(keycode::ESCAPE);
    EXPECT_FALSE(main->pauseScreen->visible);
    EXPECT_FALSE(main->engine->paused);

    main->runStage(5, false);
    // Stands in for a real death, which puts the stage in its end wait.
    main->engine->dead = true;
    key(keycode::ESCAPE);
    EXPECT_FALSE(main->pauseScreen->visible);
    // Backspace keeps its meaning under the panel: the stage is given up.
    main->engine->dead = false;
    key(keycode::ESCAPE);
    key(keycode::BACKSPACE);
    EXPECT_EQ(main->engine, nullptr);
    EXPECT_FALSE(main->pauseScreen->visible);
    EXPECT_TRUE(selectShown());
}

// A stage in play says its name for the first seconds, and once won, that it is cleared
// and in how long.
TEST_F(Shell, AStageSaysItsNameAtFirstAndItsTimeWhenCleared) {
    main->runStage(5, false);
    StageCards& cards = *main->cards;
    EXPECT_EQ(cards.name.text, "Stage 5");
    EXPECT_TRUE(cards.name.visible);
    // Stops halfway through the fade, where the name is still shown but no longer at full
    // strength. Another whole fade then takes it safely past the end.
    for (int i = 0; i < StageCards::NAMEFRAMES + StageCards::FADEFRAMES / 2; ++i) p.runFrame();
    EXPECT_TRUE(cards.name.visible);
    EXPECT_LT(cards.name.alpha, 1);
    for (int i = 0; i < StageCards::FADEFRAMES; ++i) p.runFrame();
    EXPECT_FALSE(cards.name.visible);
    EXPECT_FALSE(cards.card->visible);
    while (main->engine->roundTime < 375) p.runFrame();
    main->engine->win = true;
    p.runFrame();
    EXPECT_TRUE(cards.card->visible);
    EXPECT_EQ(cards.cleared.text, "Stage 5 cleared");
    // At 30 frames a second, 375 frames are 12.5 seconds.
    EXPECT_EQ(cards.time.text, "in 12.5 seconds");

    struct Case {
        const char* key;
        const char* published;
        const char* title;
    } cases[] = {{"1", "", "Stage 1"}, {"20", "", "Stage 20"}, {"61", "", ""}, {"999", "", ""},
                 {"published_3", "Lava lake", "Lava lake"}};
    // Only 1 to 20 are called by number. The placeholder 61 and the copy 999 have no title, and a
    // published stage goes by the name it was published under.
    for (const Case& c : cases) EXPECT_EQ(stageTitle(c.key, c.published), c.title) << c.key;

    main->runStage(5, true);
    EXPECT_FALSE(cards.name.visible) << "the editor has its own words";
}

// The select screen alone takes a gamepad's buttons as its own (A starts, B closes).
TEST_F(Shell, TheSelectScreenSaysWhenTheKeysAreItsOwn) {
    // The select screen is up as soon as the shell starts, so the keys are its own before any
    // stage has run.
    EXPECT_TRUE(p.root.menuKeys);
    main->runStage(5, false);
    EXPECT_FALSE(p.root.menuKeys);
    main->stageEnd(false, "5");
    EXPECT_TRUE(p.root.menuKeys);
    main->runStage(5, true);
    EXPECT_FALSE(p.root.menuKeys) << "the editor's stage too";
}

// Each group of five stages has a sky of its own; the select screen has the first.
TEST_F(Shell, TheBackgroundFollowsTheStagesSetting) {
    struct Case {
        const char* key;
        int frame;
    } cases[] = {{"1", 1}, {"6", 2}, {"15", 3}, {"20", 4}, {"21", 1}, {"published_4", 1}};
    for (const Case& c : cases) {
        // For the real stages the frame is (n - 1) / 5 + 1 in whole numbers: 6 gives 2, 15 gives 3
        // and 20 gives 4. By that rule 21 would ask for a fifth frame, but like a published stage
        // it gets the first.
        main->runStage(c.key, false);
        EXPECT_EQ(main->bgBox->currentFrame(), c.frame) << c.key;
    }
    main->stageEnd(false, "20");
    EXPECT_EQ(main->bgBox->currentFrame(), 1);
}

}  // namespace
}  // namespace halvo
