#include "shell/stage_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sound_control.h"
#include "platform/browser.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "shell/legible.h"
#include "shell/slot_panel.h"
#include "shell/slot_tools.h"
#include "shell/user_stages_screen.h"
#include "sim/engine.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

// The game in a window of exactly the canvas's size, so window pixels are canvas units, with
// its stores in a directory of its own that outlives each run.
struct SelectScreen : ::testing::Test {
    fs::path dir;
    Platform p;
    RecordingBrowser browser;
    std::unique_ptr<HalvoWrapper> wrapper;
    HalvosMain* main = nullptr;
    StageSelect* select = nullptr;

    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "halvo-select-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        p.dataDir = dir.string();
        run();
    }
    void TearDown() override {
        wrapper.reset();
        p.releaseDeferred();
        fs::remove_all(dir);
    }
    // A start of the program: whatever the last run left in the stores is read again.
    void run() {
        wrapper.reset();
        p.releaseDeferred();
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(1024, 912);
        main = wrapper->main.get();
        main->browser = &browser;
        select = main->stageSelect.get();
    }
    // Settings as a later run would find them on disk.
    nlohmann::json savedSettings() { return LocalStore::open(p.dataDir, "vostrelHalvos")->data; }
    void saveSettings(const nlohmann::json& data) {
        auto store = LocalStore::open(p.dataDir, "vostrelHalvos");
        store->data = data;
        ASSERT_TRUE(store->flush());
    }
    // A mouse press and release on the middle of a node's art, through the real hit test.
    void press(const Node& n) {
        Rect art = n.contentBounds();
        Point at = n.localToGlobal({art.x + art.width / 2, art.y + art.height / 2});
        p.root.dispatchPointerDown(at.x, at.y);
        p.root.dispatchPointerUp(at.x, at.y);
        p.releaseDeferred();
    }
    StageSelectBox& box(int k) { return *select->boxes[k - 1]; }
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(*p.audio); }
    // The volumes of the key clicks started since the log was last cleared.
    std::vector<double> clicks() {
        std::vector<double> v;
        for (const auto& e : audio().log) {
            if (e.start && !e.music && e.id.rfind("keyboard", 0) == 0) v.push_back(e.volume);
        }
        return v;
    }
    std::vector<RecordingAudio::Entry> musicStarts() {
        std::vector<RecordingAudio::Entry> v;
        for (const auto& e : audio().log) {
            if (e.start && e.music) v.push_back(e);
        }
        return v;
    }
    std::vector<int> opaqueBoxes() {
        std::vector<int> v;
        for (const auto& b : select->boxes) {
            if (b->alpha == 1) v.push_back(int(b->num));
            else EXPECT_EQ(b->alpha, StageSelect::LOCKEDALPHA) << b->num;
        }
        return v;
    }
    // The buttons that open panels or stages, all hidden while a panel is open.
    bool buttonsShown() {
        bool all = select->stagesLayer->visible, any = all;
        // The upgrade button is there only when the game has a store page.
        if (!select->storeUrl.empty()) all = all && select->upgradeLayer->visible, any = any || select->upgradeLayer->visible;
        else EXPECT_FALSE(select->upgradeLayer->visible);
        for (const Node* n : {static_cast<const Node*>(select->editorBtn.get()),
                              static_cast<const Node*>(select->stagesBtn.get()),
                              static_cast<const Node*>(select->musicBtn.get()),
                              static_cast<const Node*>(select->soundBtn.get())}) {
            all = all && n->visible;
            any = any || n->visible;
        }
        EXPECT_EQ(all, any) << "some buttons shown, some hidden";
        return all;
    }
    bool topmost(const Node& n) { return select->children().back() == &n; }
};

TEST_F(SelectScreen, AFirstRunOpensStageOneOnlyAndSavesTheDefaults) {
    EXPECT_TRUE(select->visible);
    EXPECT_EQ(main->children().back(), select);
    EXPECT_EQ(opaqueBoxes(), std::vector<int>{1});
    EXPECT_FALSE(select->creditsBtn->visible);
    EXPECT_EQ(select->musicBtn->currentFrame(), 1);
    EXPECT_EQ(select->soundBtn->currentFrame(), 1);
    auto music = musicStarts();
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].id, "menu1");
    EXPECT_EQ(music[0].volume, SoundControl::DEFAULTMUSICVOL);
    EXPECT_EQ(savedSettings(), (nlohmann::json{{"progress", 1}, {"music", true}, {"sound", true}}));
    // Ten boxes a row, 70 apart, centred on the screen's origin.
    EXPECT_EQ((Point{box(1).x, box(1).y}), (Point{-315, 80}));
    EXPECT_EQ((Point{box(20).x, box(20).y}), (Point{315, 145}));
    EXPECT_EQ(box(12).stageNum.text, "12");
}

TEST_F(SelectScreen, AnOpenBoxStartsItsStageAndALockedOneDoesNothing) {
    select->openStages(2);
    struct Case {
        int box;
        const char* started;  // "" for nothing
    } cases[] = {{1, "1"}, {3, "3"}, {4, ""}, {20, ""}};
    for (const auto& c : cases) {
        audio().log.clear();
        press(box(c.box));
        if (*c.started) {
            ASSERT_NE(main->engine, nullptr) << c.box;
            EXPECT_EQ(main->engine->stageNum, c.started);
            EXPECT_FALSE(main->engine->editor);
            EXPECT_FALSE(select->visible);
            EXPECT_EQ(clicks().size(), 1u);
            main->stageEnd(false, c.started);
            p.releaseDeferred();
        } else {
            EXPECT_EQ(main->engine, nullptr) << c.box;
            EXPECT_TRUE(select->visible);
            EXPECT_TRUE(clicks().empty()) << c.box;
        }
    }
}

TEST_F(SelectScreen, TheCheckBoxStartsStagesInEditorMode) {
    press(*select->check_editor);
    EXPECT_TRUE(select->check_editor->selected);
    EXPECT_EQ(select->check_editor->currentLabel(), "checked");
    press(box(1));
    ASSERT_NE(main->engine, nullptr);
    EXPECT_TRUE(main->engine->editor);
    // Winning a stage started in editor mode goes on in play mode; the box stays ticked.
    main->stageEnd(true, "1");
    ASSERT_NE(main->engine, nullptr);
    EXPECT_FALSE(main->engine->editor);
    main->stageEnd(false, "2");
    press(*select->check_editor);
    press(box(2));
    EXPECT_FALSE(main->engine->editor);
}

TEST_F(SelectScreen, AClickOnTheCheckBoxCaptionTicksTheBox) {
    Rect box = select->check_editor->contentBounds();
    Point at = select->check_editor->localToGlobal({box.right() + 60, box.y + box.height / 2});
    p.root.dispatchPointerDown(at.x, at.y);
    p.root.dispatchPointerUp(at.x, at.y);
    EXPECT_TRUE(select->check_editor->selected);
    // Well past the words, nothing is there.
    at = select->check_editor->localToGlobal({box.right() + 400, box.y + box.height / 2});
    p.root.dispatchPointerDown(at.x, at.y);
    p.root.dispatchPointerUp(at.x, at.y);
    EXPECT_TRUE(select->check_editor->selected);
}

TEST_F(SelectScreen, ProgressIsSavedAndReadBackOnTheNextRun) {
    main->runStage(4, false);
    main->stageEnd(true, "4");
    EXPECT_EQ(savedSettings()["progress"], 5);
    main->stageEnd(false, "5");
    // A lower win does not lower it.
    select->openStages(2);
    EXPECT_EQ(savedSettings()["progress"], 5);
    run();
    EXPECT_EQ(opaqueBoxes(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(box(5).currentLabel(), "current");
    EXPECT_EQ(box(4).currentLabel(), "unlocked");
    EXPECT_EQ(box(6).currentLabel(), "locked");
}

TEST_F(SelectScreen, TheCreditsButtonShowsPastSixtyAndStartsStageSixtyOne) {
    struct Case {
        nlohmann::json progress;
        bool shown;
        int opaque;
    } cases[] = {{60, false, 20}, {61, true, 20}, {1000, true, 20}, {0, false, 1}, {"junk", false, 1}};
    for (const auto& c : cases) {
        saveSettings({{"progress", c.progress}});
        run();
        EXPECT_EQ(select->creditsBtn->visible, c.shown) << c.progress;
        EXPECT_EQ(opaqueBoxes().size(), std::size_t(c.opaque)) << c.progress;
    }
    press(*select->creditsBtn);
    EXPECT_EQ(main->engine, nullptr) << "hidden, so not pressed";
    select->openStages(60);
    ASSERT_TRUE(select->creditsBtn->visible);
    press(*select->creditsBtn);
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "61");
}

TEST_F(SelectScreen, TheMusicSwitchIsSavedAndClicksBeforeItChanges) {
    audio().log.clear();
    press(*select->musicBtn);
    EXPECT_EQ(select->musicBtn->currentFrame(), 2);
    EXPECT_EQ(SoundControl::musicVolume, 0);
    EXPECT_EQ(SoundControl::music, NO_CHANNEL);
    EXPECT_EQ(clicks(), std::vector<double>{0.8});
    EXPECT_EQ(savedSettings()["music"], false);

    // Off at start-up: no menu music, and a stage's music plays unheard.
    audio().log.clear();
    run();
    EXPECT_EQ(select->musicBtn->currentFrame(), 2);
    EXPECT_TRUE(musicStarts().empty());
    press(box(1));
    ASSERT_EQ(musicStarts().size(), 1u);
    EXPECT_EQ(musicStarts()[0].volume, 0);
    main->stageEnd(false, "1");

    // On again: "menu1" starts over at full volume even though it is the current piece.
    audio().log.clear();
    press(*select->musicBtn);
    EXPECT_EQ(select->musicBtn->currentFrame(), 1);
    ASSERT_EQ(musicStarts().size(), 1u);
    EXPECT_EQ(musicStarts()[0].id, "menu1");
    EXPECT_EQ(musicStarts()[0].volume, SoundControl::DEFAULTMUSICVOL);
    EXPECT_EQ(savedSettings()["music"], true);
}

TEST_F(SelectScreen, TheSoundSwitchIsSavedAndClicksAfterItChanges) {
    audio().log.clear();
    press(*select->soundBtn);
    EXPECT_EQ(select->soundBtn->currentFrame(), 2);
    EXPECT_EQ(SoundControl::effectsVolume, 0);
    EXPECT_EQ(clicks(), std::vector<double>{0}) << "switched off: the click is silent";
    EXPECT_EQ(savedSettings()["sound"], false);
    run();
    EXPECT_EQ(select->soundBtn->currentFrame(), 2);
    EXPECT_EQ(SoundControl::effectsVolume, 0);
    audio().log.clear();
    press(*select->soundBtn);
    EXPECT_EQ(SoundControl::effectsVolume, 1);
    EXPECT_EQ(clicks(), std::vector<double>{0.8});
    EXPECT_EQ(savedSettings()["sound"], true);
}

TEST_F(SelectScreen, TheResetPanelSetsProgressBackToOne) {
    select->openStages(69);
    ASSERT_TRUE(select->creditsBtn->visible);
    ResetScreen& panel = *select->resetScreen;

    // Cancel changes nothing.
    press(*select->resetBtn);
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(topmost(panel));
    EXPECT_TRUE(panel.enemy->isPlaying());
    EXPECT_FALSE(buttonsShown());
    press(*panel.cancelBtn);
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(panel.enemy->isPlaying());
    EXPECT_TRUE(buttonsShown());
    EXPECT_EQ(savedSettings()["progress"], 70);

    // While it is open, the boxes below it cannot be pressed.
    press(*select->resetBtn);
    press(box(5));
    EXPECT_EQ(main->engine, nullptr);

    audio().log.clear();
    press(*panel.resetBtn);
    EXPECT_EQ(savedSettings()["progress"], 1);
    EXPECT_EQ(opaqueBoxes(), std::vector<int>{1});
    EXPECT_FALSE(select->creditsBtn->visible);
    EXPECT_FALSE(panel.visible);
    EXPECT_TRUE(buttonsShown());
    EXPECT_EQ(clicks().size(), 2u);
}

TEST_F(SelectScreen, TheEditorPanelClosesOnAnyPressAndTheRobotKeepsItsLastFacing) {
    EditorScreen& panel = *select->editorScreen;
    bool facedLeft = false, facedRight = false;
    for (int i = 0; i < 12; ++i) {
        press(*select->editorBtn);
        ASSERT_TRUE(panel.visible);
        EXPECT_TRUE(topmost(panel));
        EXPECT_FALSE(buttonsShown());
        EXPECT_TRUE(panel.bot->isPlaying());
        std::string pose = panel.bot->currentLabel();
        EXPECT_TRUE(pose == "idle" || pose == "rollstart" || pose == "jumpstart") << pose;
        double facing = panel.bot->scaleX;
        (facing > 0 ? facedRight : facedLeft) = true;
        // A press on the robot is a press on the panel.
        press(*panel.bot);
        EXPECT_FALSE(panel.visible);
        EXPECT_TRUE(buttonsShown());
        EXPECT_FALSE(panel.bot->isPlaying());
        EXPECT_FALSE(panel.head->isPlaying());
        EXPECT_EQ(panel.bot->scaleX, facing);
    }
    EXPECT_TRUE(facedLeft && facedRight);
}

TEST_F(SelectScreen, ThePublishedStagesPanelAsksForTheListingAndItsBackButtonClosesIt) {
    UserStagesScreen& panel = *select->userStagesScreen;
    EXPECT_EQ(panel.main, main);
    press(*select->stagesBtn);
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(topmost(panel));
    EXPECT_FALSE(buttonsShown());
    EXPECT_TRUE(panel.loading());
    // Offline here: the listing fails, and the panel says so rather than look empty.
    p.runFrame();
    EXPECT_FALSE(panel.loading());
    EXPECT_TRUE(panel.listItems.empty());
    EXPECT_EQ(panel.saying(), "no answer from the stage server");
    press(*panel.btnBack);
    EXPECT_FALSE(panel.visible);
    EXPECT_TRUE(buttonsShown());
}

// The upgrade button shows only in a game built with a store page; none is by default.
TEST_F(SelectScreen, TheUpgradeButtonShowsOnlyWithAStorePageAndOpensIt) {
    EXPECT_EQ(select->storeUrl, HALVO_STORE_URL);
    EXPECT_EQ(select->upgradeLayer->visible, std::string(HALVO_STORE_URL) != "");

    select->setStoreUrl("");
    EXPECT_FALSE(select->upgradeLayer->visible);
    press(*select->resetBtn);  // a panel opens and closes: the button stays away
    press(*select->resetScreen->cancelBtn);
    EXPECT_FALSE(select->upgradeLayer->visible);
    select->upgradePressed();
    EXPECT_TRUE(browser.opened.empty());

    select->setStoreUrl("https://store.test/halvo");
    EXPECT_TRUE(select->upgradeLayer->visible);
    audio().log.clear();
    press(*select->btnUpgrade);
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://store.test/halvo"});
    EXPECT_TRUE(clicks().empty());
    press(*select->resetBtn);
    EXPECT_FALSE(select->upgradeLayer->visible) << "hidden with the other buttons under a panel";
    press(*select->resetScreen->cancelBtn);
    EXPECT_TRUE(buttonsShown());
}

TEST_F(SelectScreen, ControlHeldOnTheScreenOpensALockedBox) {
    KeyEvent control{keycode::CONTROL};
    p.root.dispatchKeyDown(control);
    press(*select->check_editor);
    audio().log.clear();
    press(box(9));
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "9");
    EXPECT_TRUE(main->engine->editor);
    EXPECT_EQ(clicks().size(), 1u);

    // Let go and pressed again while the stage runs: that press is the stage's.
    p.root.dispatchKeyUp(control);
    p.root.dispatchKeyDown(control);
    main->stageEnd(false, "9");
    p.releaseDeferred();
    press(*select->check_editor);
    audio().log.clear();
    press(box(9));
    EXPECT_EQ(main->engine, nullptr);
    EXPECT_TRUE(clicks().empty());

    // Pressed again on the screen, it opens any locked box; the box stays locked.
    p.root.dispatchKeyUp(control);
    p.root.dispatchKeyDown(control);
    press(box(20));
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "20");
    EXPECT_FALSE(main->engine->editor);
    EXPECT_EQ(savedSettings()["progress"], 1);
    main->stageEnd(false, "20");
    p.releaseDeferred();
    EXPECT_EQ(box(20).alpha, StageSelect::LOCKEDALPHA);
    p.root.dispatchKeyUp(control);
    press(box(20));
    EXPECT_EQ(main->engine, nullptr);
}

// After a loss or a give-up the stage's box has the focus, and Enter starts it again; the
// arrows move the focus over the open boxes, and the pointer's hover moves it too.
TEST_F(SelectScreen, TheStageLeftKeepsTheFocusAndEnterStartsIt) {
    auto key = [&](int code) {
        KeyEvent down{code}, up{code};
        p.root.dispatchKeyDown(down);
        p.root.dispatchKeyUp(up);
        p.releaseDeferred();
    };
    select->openStages(12);  // 1 to 13 open
    run();
    EXPECT_EQ(select->focus, 13) << "the next stage to play has it at first";
    EXPECT_TRUE(select->focusRing->visible);

    main->runStage(7, false);
    KeyEvent giveUp{keycode::BACKSPACE};
    p.root.dispatchKeyDown(giveUp);
    p.releaseDeferred();
    ASSERT_EQ(main->engine, nullptr);
    EXPECT_EQ(select->focus, 7);
    EXPECT_EQ((Point{select->focusRing->x, select->focusRing->y}), (Point{box(7).x, box(7).y}));
    key(keycode::ENTER);
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "7");
    main->stageEnd(false, "7");  // a loss
    p.releaseDeferred();
    EXPECT_EQ(select->focus, 7);

    struct Move {
        int code;
        int64_t to;
    } moves[] = {
        {keycode::RIGHT, 8}, {keycode::DOWN, 13},  // 18 is locked: the row's last open box
        {keycode::RIGHT, 13},                      // 14 is locked
        {keycode::UP, 3},    {keycode::LEFT, 2},  {keycode::LEFT, 1}, {keycode::LEFT, 1}, {keycode::UP, 1},
    };
    for (const Move& m : moves) {
        key(m.code);
        EXPECT_EQ(select->focus, m.to) << m.code;
    }
    EXPECT_EQ(main->engine, nullptr) << "arrows on the screen start nothing";

    // Hover moves it to an open box, never to a locked one.
    auto hover = [&](const Node& n) {
        Point at = n.localToGlobal({0, 0});
        p.root.dispatchPointerMove(at.x, at.y);
    };
    hover(box(11));
    EXPECT_EQ(select->focus, 11);
    hover(box(16));
    EXPECT_EQ(select->focus, 11);

    // Under a panel, the keys are not the boxes'; Escape closes it.
    press(*select->resetBtn);
    EXPECT_FALSE(select->focusRing->visible);
    key(keycode::ENTER);
    EXPECT_EQ(main->engine, nullptr);
    key(keycode::ESCAPE);
    EXPECT_FALSE(select->resetScreen->visible);
    EXPECT_TRUE(select->focusRing->visible);
    EXPECT_EQ(select->progress(), 13) << "closed as by cancel";

    // With the editor box ticked, Space opens the focused stage in the editor.
    press(*select->check_editor);
    key(keycode::SPACE);
    ASSERT_NE(main->engine, nullptr);
    EXPECT_EQ(main->engine->stageNum, "11");
    EXPECT_TRUE(main->engine->editor);
}

// The icon buttons say what they do while the pointer is over them, and light up.
TEST_F(SelectScreen, IconButtonsSayWhatTheyDoUnderThePointer) {
    auto hover = [&](const Node& n) {
        Point at = n.localToGlobal({0, 0});
        p.root.dispatchPointerMove(at.x, at.y);
    };
    struct Case {
        const Node* button;
        const char* says;
    } cases[] = {{select->soundBtn.get(), "sound effects on or off"},
                 {select->musicBtn.get(), "music on or off"},
                 {select->editorBtn.get(), "how to make your own stages"},
                 {select->stagesBtn.get(), "stages other players published"},
                 {select->resetBtn.get(), "reset progress"}};
    for (const Case& c : cases) {
        hover(*c.button);
        EXPECT_EQ(p.root.pointer.hovered, c.button);
        EXPECT_TRUE(select->tipText.visible) << c.says;
        EXPECT_EQ(select->tipText.text, c.says);
        EXPECT_GT(select->tipText.y, c.button->y) << "under the button";
    }
    hover(box(1));
    EXPECT_FALSE(select->tipText.visible);
    hover(*select->resetBtn);
    press(*select->resetBtn);
    EXPECT_FALSE(select->tipText.visible) << "gone with the buttons under a panel";
}

// In a small window the words grow back to a readable size and the panels with them, inside
// the canvas; at the canvas's own size nothing moves.
TEST_F(SelectScreen, WordsAndPanelsStayReadableInSmallWindows) {
    auto pixelsHigh = [&](const Label& l) { return l.size * l.globalTransform().d; };
    EXPECT_EQ(select->keysLine->size, 14);
    EXPECT_FALSE(select->keysLine2->visible);
    EXPECT_EQ(select->resetScreen->scaleX, 1);

    struct Size {
        int w, h;
    } sizes[] = {{400, 800}, {800, 600}, {1366, 768}, {2560, 1440}};
    for (const Size& z : sizes) {
        p.root.dispatchResize(z.w, z.h);
        SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
        EXPECT_GE(pixelsHigh(*select->keysLine), MINTEXTPIXELS - 1e-9);
        EXPECT_EQ(select->keysLine2->visible, select->keysLine->size > 14);
        // Every panel, grown or not, lies inside the canvas with its words readable.
        for (const Node* panel : {static_cast<const Node*>(select->resetScreen.get()),
                                  static_cast<const Node*>(select->editorScreen.get()),
                                  static_cast<const Node*>(select->userStagesScreen.get())}) {
            Rect r = panel->bounds(main);
            EXPECT_GE(r.y, 0) << panel->name;
            EXPECT_LE(r.bottom(), HalvoWrapper::CANVASHEIGHT) << panel->name;
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.right(), HalvoWrapper::CANVASWIDTH);
        }
        EXPECT_GE(pixelsHigh(select->resetScreen->warning), MINTEXTPIXELS - 1e-9);
        // Grown, the slots' caption steps down out of the way of the check box's words.
        if (select->slotsCaption->size > 15) {
            EXPECT_GT(select->slotsCaption->y, -16);
        }
    }
    p.root.dispatchResize(1024, 912);
    EXPECT_NE(select->keysLine->text.find("Backspace"), std::string::npos) << "one line again";
    EXPECT_FALSE(select->keysLine2->visible);
    EXPECT_EQ(select->resetScreen->scaleX, 1);
}

// Winning the last stage brings the screen back saying so, until a stage starts again.
TEST_F(SelectScreen, WinningTheLastStageIsSaidOnTheScreen) {
    EXPECT_FALSE(select->allClearedLine->visible);
    main->runStage(20, false);
    main->stageEnd(true, "20");
    p.releaseDeferred();
    EXPECT_TRUE(select->visible);
    EXPECT_TRUE(select->allClearedLine->visible);
    EXPECT_EQ(select->focus, 20);
    press(box(1));
    EXPECT_FALSE(select->allClearedLine->visible);
}

TEST_F(SelectScreen, ASecondCopyOnTheSameDataReadsItButSavesNothing) {
    select->openStages(3);
    // A write of the first copy's in progress, which the second must not take for a stale one.
    const fs::path inFlight = dir / "vostrelHalvos.json.tmp-Ab12Cd";
    std::ofstream(inFlight) << "{";
    auto files = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    };
    const auto before = files();

    Platform p2;
    std::ostringstream said;
    p2.dataDir = p.dataDir;
    p2.debug = &said;
    SoundControl::attach(p2.audio.get(), &p2.random);
    auto second = std::make_unique<HalvoWrapper>(p2);
    p2.root.addChild(second.get());
    StageSelect& select2 = *second->main->stageSelect;
    EXPECT_EQ(select2.progress(), 4);
    select2.openStages(9);
    select2.musicPressed();
    EXPECT_EQ(select2.progress(), 10) << "it plays on as usual";
    EXPECT_EQ(files(), before);
    const std::string lines = said.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("will not be saved"), std::string::npos) << lines;
    // And the screen says so, where the first copy's says nothing.
    ASSERT_NE(select2.notSavedLine, nullptr);
    EXPECT_TRUE(select2.notSavedLine->visible);
    EXPECT_EQ(select2.notSavedLine->parent(), &select2);
    EXPECT_EQ(select->notSavedLine, nullptr);

    // The first copy saves on; once it has gone, a new start saves again.
    select->openStages(5);
    EXPECT_EQ(savedSettings()["progress"], 6);
    wrapper.reset();
    run();
    select->openStages(6);
    EXPECT_EQ(savedSettings()["progress"], 7);
    EXPECT_EQ(select->notSavedLine, nullptr);
    EXPECT_FALSE(fs::exists(inFlight)) << "the first copy's dead write is cleared now";
    second.reset();
    SoundControl::attach(p.audio.get(), &p.random);
}

TEST_F(SelectScreen, KeysPressedWhileAStageRunsAreNotHeld) {
    KeyEvent control{keycode::CONTROL};
    p.root.dispatchKeyDown(control);
    EXPECT_TRUE(select->keys[keycode::CONTROL]);
    p.root.dispatchKeyUp(control);
    EXPECT_FALSE(select->keys[keycode::CONTROL]);
    press(box(1));
    KeyEvent slash{keycode::SLASH};
    p.root.dispatchKeyDown(control);
    p.root.dispatchKeyDown(slash);
    EXPECT_FALSE(select->keys[keycode::CONTROL]);
    EXPECT_EQ(select->keys.count(keycode::SLASH), 0u);
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

// The slot tools' panel: its button opens it over the screen, its fields are the tools'
// fields, its buttons run the tools, and "/" fills its paste area whether it is open or not.
TEST_F(SelectScreen, TheSlotsButtonOpensThePanelOfTheSlotTools) {
    ASSERT_NE(select->slotsBtn, nullptr);
    SlotPanel& panel = *select->slotPanel;
    EXPECT_FALSE(panel.visible);
    KeyEvent slash{keycode::SLASH};
    p.root.dispatchKeyDown(slash);
    EXPECT_EQ(select->slotTools->fields.text_paste, main->exportAllStages()) << "closed, \"/\" still exports";

    press(*select->slotsBtn);
    ASSERT_TRUE(panel.visible);
    EXPECT_TRUE(topmost(panel));
    EXPECT_FALSE(buttonsShown());
    EXPECT_FALSE(select->slotsBtn->visible);

    Form& form = panel.form;
    SlotFields& fields = select->slotTools->fields;
    ASSERT_NE(form.item("text_paste"), nullptr);
    EXPECT_EQ(form.item("text_paste")->text, &fields.text_paste);
    EXPECT_EQ(form.item("copyFrom")->text, &fields.copyFrom);
    for (const char* b : {"btn_copy", "btn_clear", "btn_blank", "btn_delete", "btn_paste", "btn_backup", "btn_playCode"}) {
        ASSERT_NE(form.item(b), nullptr) << b;
        EXPECT_FALSE(form.item(b)->caption.empty()) << b;
    }

    // Beside a field, what the slot it names holds now.
    const FormItem& holds = *form.item("copyToHolds");
    EXPECT_EQ(form.shownText(holds), "");
    fields.copyTo = "400";
    EXPECT_EQ(form.shownText(holds), "slot 400: empty");
    fields.copyFrom = "2abc";
    EXPECT_EQ(form.shownText(*form.item("copyFromHolds")).rfind("slot 2: <stage>", 0), 0u);
    ASSERT_TRUE(form.press("btn_copy"));
    EXPECT_EQ(fields.copyFrom, "");
    fields.copyTo = "400";
    EXPECT_EQ(form.shownText(holds).rfind("slot 400: <stage>", 0), 0u);
    EXPECT_EQ(form.shownText(holds).substr(form.shownText(holds).size() - 3), "...");

    press(*panel.btnBack);
    EXPECT_FALSE(panel.visible);
    EXPECT_TRUE(buttonsShown());
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

// A long listing scrolls in the panel with the wheel and a drag, and only the rows in sight
// are made as nodes.
TEST_F(SelectScreen, TheListingScrollsAndMakesOnlyTheRowsInSight) {
    press(*select->stagesBtn);
    UserStagesScreen& list = *select->userStagesScreen;
    std::string reply;
    for (int i = 0; i < 500; ++i) reply += (i ? "|" : "") + ("s" + std::to_string(i)) + ",Stage " + std::to_string(i) + ",A";
    list.loadedStages(reply);
    ASSERT_EQ(list.listItems.size(), 500u);
    EXPECT_EQ(list.listItems[499].y, 20 + 45 * 499);
    std::size_t made = list.shownRows().size();
    EXPECT_LT(made, 20u);
    auto firstShown = [&] {
        const StageListItem* top = nullptr;
        for (auto& r : list.shownRows()) {
            if (r->visible && (!top || r->y < top->y)) top = r.get();
        }
        return top ? top->id : std::string();
    };
    EXPECT_EQ(firstShown(), "s0");

    // The wheel away from the user shows the rows further down.
    p.root.pointer.turnWheel(-4);
    EXPECT_GT(list.scroll(), 0);
    EXPECT_NE(firstShown(), "s0");
    // A drag upwards, begun between the rows, scrolls on; the nodes are the same few.
    double before = list.scroll();
    Point at = list.localToGlobal({0, UserStagesScreen::VIEWTOP + 200});
    p.root.dispatchPointerDown(at.x + 295, at.y);
    p.root.dispatchPointerMove(at.x + 295, at.y - 180);
    p.root.dispatchPointerUp(at.x + 295, at.y - 180);
    EXPECT_NEAR(list.scroll(), before + 180, 1);
    list.scrollTo(1e9);
    EXPECT_EQ(list.scroll(), 20 + 45 * 499 + 45 - UserStagesScreen::VIEWHEIGHT) << "held at the last row";
    EXPECT_LE(list.shownRows().size(), made + 2) << "a spare row above, once scrolled";
    bool lastShown = false;
    for (auto& r : list.shownRows()) lastShown = lastShown || (r->visible && r->id == "s499");
    EXPECT_TRUE(lastShown);
}

}  // namespace
}  // namespace halvo
