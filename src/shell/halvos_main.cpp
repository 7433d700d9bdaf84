#include "shell/halvos_main.h"

#include <algorithm>
#include <vector>

#include "assets/asset_library.h"
#include "audio/sound_control.h"
#include "platform/data_dir_lock.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/catalogue.h"
#include "shell/fallback_stage.h"
#include "shell/legible.h"
#include "shell/pause_screen.h"
#include "shell/publish_panel.h"
#include "shell/stage_cards.h"
#include "editor/editor_mode.h"
#include "shell/stage_select.h"
#include "sim/key_script.h"
#include "sim/make_engine.h"
#include "world/leading_integer.h"
#include "world/stage_setting.h"
#include "world/stage_text.h"

namespace halvo {

namespace {

// Nothing reads the user stage store, but the editor's save writes a record into a slot of
// its `stages`: a `stages` that is not a set of slots, or a slot that holds something other
// than such a record, is put right at start-up (the file as it was kept first).
bool holdsRecord(const nlohmann::json& slot) {
    if (slot.is_null()) return true;  // an empty slot
    if (!slot.is_object()) return false;
    auto xml = slot.find("xml");
    return xml == slot.end() || xml->is_string();
}

void repairUserStages(LocalStore& store) {
    auto& data = store.data;
    std::vector<std::string> badSlots;
    auto stages = data.find("stages");
    if (stages != data.end() && stages->is_object()) {
        for (const auto& [k, v] : stages->items()) {
            if (!holdsRecord(v)) badSlots.push_back(k);
        }
    }
    std::string slotsWrong;
    for (const auto& k : badSlots) slotsWrong += (slotsWrong.empty() ? "\"stages\" slots " : ", ") + k;
    if (!slotsWrong.empty()) slotsWrong += " hold no record of a stage text";
    if (!keepAsideIfWrong(store, {wrongKind(data, "stages", isSlots, "a set of slots"), slotsWrong})) return;
    if (!stages->is_object()) *stages = nlohmann::json::object();
    for (const auto& k : badSlots) stages->erase(k);
    store.flush();
}

}  // namespace

HalvosMain::HalvosMain(Platform& p) : platform(p) {
    bgBox = std::make_unique<Clip>(AssetLibrary::timeline("BgBox"));
    addChild(bgBox.get());
}

HalvosMain::~HalvosMain() {
    // Replies that come after this find nobody to hand them to.
    *alive_ = false;
    editor_.reset();
    if (engine_) engine_->destroy();
}

void HalvosMain::init() {
    SoundControl::init();
    stageSelect = std::make_unique<StageSelect>(platform);
    stageSelect->x = 512;
    stageSelect->y = 480;
    stageSelect->main = this;
    // A second copy of the game on the same directory reads the stores but touches no file:
    // the first copy's writes are the ones that count.
    if (!platform.dataDir.empty()) {
        dataLock = std::make_unique<DataDirLock>(platform.dataDir);
        if (dataLock->state == DataDirLock::State::inUse) {
            savesData = false;
            platform.log("data dir " + platform.dataDir +
                         " is in use by another copy of the game: progress made here will not be saved");
        } else if (dataLock->state == DataDirLock::State::failed) {
            platform.log(dataLock->why + "; saving without it");
        }
    }
    // Store names are constants, so opening cannot be refused.
    stageStore = LocalStore::open(platform.dataDir, STAGESTORE, platform.debug, !savesData);
    settingsStore = LocalStore::open(platform.dataDir, SETTINGSSTORE, platform.debug, !savesData);
    userStageStore = LocalStore::open(platform.dataDir, USERSTAGESTORE, platform.debug, !savesData);
    publishedStore = LocalStore::open(platform.dataDir, PUBLISHEDSTORE, platform.debug, !savesData);
    stages = loadCatalogue(*stageStore, CATALOGUETEXT);
    repairUserStages(*userStageStore);
    deactivateConnection_ = platform.root.deactivated.connect([this] { appDeactivated(); });
    activateConnection_ = platform.root.activated.connect([this] { appActivated(); });
    cover = std::make_unique<Clip>(AssetLibrary::timeline("Cover"));
    addChild(cover.get());
    cards = std::make_unique<StageCards>();
    pauseScreen = std::make_unique<PauseScreen>();
    pauseScreen->x = 512, pauseScreen->y = 400;
    pauseScreen->visible = false;
    connections_.push_back(platform.root.pointer.onPress(*pauseScreen->btnResume, [this](PointerEvent&) { resumeStage(); }));
    connections_.push_back(platform.root.pointer.onPress(*pauseScreen->btnRestartStage, [this](PointerEvent&) { restartStage(); }));
    connections_.push_back(platform.root.pointer.onPress(*pauseScreen->btnLeaveStage, [this](PointerEvent&) { leaveStage(); }));
    // After the wrapper has fitted the canvas to the window.
    resizeConnection_ = platform.root.resized.connect([this](int, int) { fitToCanvas(scaleX); });
    fitToCanvas(scaleX);
    // Before any engine's: Escape is the shell's, the stage never sees it.
    keyConnection_ = platform.root.keyDown.connect([this](KeyEvent& e) { keyed(e); });
    keyUpConnection_ = platform.root.keyUp.connect([this](KeyEvent& e) {
        if (e.keyCode == keycode::ALT) altHeld_ = false;
    });
    tickConnection_ = platform.root.frameTick.connect([this] {
        if (engine && cards->parent()) cards->follow(*engine);
        followMenuKeys();
    });
    // Attached before its init, which listens to the display root's keys.
    addChild(stageSelect.get());
    stageSelect->init();
    followMenuKeys();
    // The window as the player last left it (the select screen has put a wrong kind right).
    auto fullscreen = settingsStore->data.find("fullscreen");
    if (fullscreen != settingsStore->data.end() && fullscreen->is_boolean() && fullscreen->get<bool>()) {
        platform.window->setFullscreen(true);
    }
}

void HalvosMain::toggleFullscreen() {
    bool on = !platform.window->fullscreen();
    if (!platform.window->setFullscreen(on)) {
        platform.log("cannot change to fullscreen or back");
        return;
    }
    settingsStore->data["fullscreen"] = on;
    settingsStore->flush();
}

std::string HalvosMain::exportAllStages() {
    std::string text = stageStore ? exportStages(stageStore->data) : std::string();
    platform.log(text);
    return text;
}

void HalvosMain::stageSelected(int64_t stage, bool editorMode) {
    stageSelect->visible = false;
    stageSelect->showAllCleared(false);
    // Opened in the editor, a stage goes on from what was saved of it: building it from the
    // catalogue would have the first save overwrite the user's work.
    runStage(std::to_string(stage), editorMode, editorMode);
}

void HalvosMain::runStage(const std::string& key, bool editorMode, bool saved) {
    std::string text;
    if (spellsInteger(key)) {
        auto n = leadingInteger(key);
        if (n && saved && stageStore) text = slots::text(slots::field(stageStore->data, "stages"), *n);
        auto it = n ? stages.find(*n) : stages.end();
        if (text.empty() && it != stages.end()) text = it->second;
    }
    if (text.empty() || !buildEngine(text, editorMode, key)) buildEngine(std::string(FALLBACKSTAGE), editorMode, key);
}

HalvosMain::EditorLook HalvosMain::editorLook() const {
    EditorLook look;
    if (!editorMode || !engine) return look;
    look.type = editorMode->edwin->type;
    look.zoom = engine->scaleX;
    look.palette = {editorMode->edwin->x, editorMode->edwin->y};
    return look;
}

void HalvosMain::rebuildEditor(const std::string& key, const std::string& text, const EditorLook& look) {
    if (!buildEngine(text, true, key) || !editorMode) return;
    EditorWindow& palette = *editorMode->edwin;
    if (Clip* item = palette.part("add" + look.type)) {
        palette.type = look.type;
        if (palette.selector) palette.selector->x = item->x, palette.selector->y = item->y;
    }
    palette.x = look.palette.x, palette.y = look.palette.y;
    engine->scaleX = engine->scaleY = look.zoom;
    editorMode->edwinLayer->scaleX = editorMode->edwinLayer->scaleY = 1 / look.zoom;
    // The stores hold the stage as it now stands.
    editorSave(key, text);
}

// A test play under way: how the editor was left, the text played, and the keys held in
// each frame so far.
struct HalvosMain::TestPlay {
    std::string key, text;
    EditorLook look;
    std::vector<int> held;
    std::vector<Hold> frames;  // the keys held frame by frame
    std::vector<Connection> connections;
    std::unique_ptr<Shape> bar;
    std::unique_ptr<Label> banner;
};

namespace {
// The seed a test play is played with, so that its keys replay it exactly.
constexpr uint64_t TESTSEED = 1;

}  // namespace

void HalvosMain::testPlay(const std::string& key, const std::string& text) {
    auto t = std::make_unique<TestPlay>();
    t->key = key;
    t->text = text;
    t->look = editorLook();
    test_ = std::move(t);
    if (!buildEngine(text, false, key)) {
        test_.reset();
        return;
    }
    TestPlay& tp = *test_;
    tp.connections.push_back(platform.root.keyDown.connect([&tp](KeyEvent& e) {
        if (inputsLetter(e.keyCode) && std::find(tp.held.begin(), tp.held.end(), e.keyCode) == tp.held.end()) {
            tp.held.push_back(e.keyCode);
        }
    }));
    tp.connections.push_back(platform.root.keyUp.connect([&tp](KeyEvent& e) { std::erase(tp.held, e.keyCode); }));
    tp.connections.push_back(platform.root.frameTick.connect([&tp] { addFrame(tp.frames, tp.held); }));
    // A banner over the stage says what this is.
    tp.bar = std::make_unique<Shape>();
    tp.bar->addRect(312, 8, 400, 30, 0x1C222CB0);
    tp.bar->mouseEnabled = false;
    addChild(tp.bar.get());
    tp.banner = std::make_unique<Label>();
    tp.banner->text = "A test of the edited stage: Backspace goes back to the editor";
    tp.banner->size = 15;
    tp.banner->centred = true;
    tp.banner->x = 512;
    tp.banner->y = 14;
    tp.banner->mouseEnabled = false;
    addChild(tp.banner.get());
}

void HalvosMain::dropTestPlay() {
    if (!test_) return;
    removeChild(test_->banner.get());
    removeChild(test_->bar.get());
    test_.reset();
}

void HalvosMain::editorSave(const std::string& key, const std::string& text) {
    auto n = spellsInteger(key) ? leadingInteger(key) : std::nullopt;
    // Only numbered stages have slots; a stage played from elsewhere is not saved.
    if (!n) return;
    if (stageStore) {
        slots::setText(slots::field(stageStore->data, "stages"), *n, text);
        stageStore->flush();
    }
    if (userStageStore) {
        nlohmann::json& records = slots::field(userStageStore->data, "stages");
        nlohmann::json& record = records[slots::key(*n)];
        if (!record.is_object()) record = nlohmann::json::object();
        record["xml"] = text;
        userStageStore->flush();
    }
}

bool HalvosMain::buildEngine(const std::string& stageText, bool editorMode, const std::string& key) {
    StageDescription stage;
    std::string error;
    if (!readStageText(stageText, stage, error)) {
        platform.log("stage " + key + ": " + error);
        return false;
    }
    buildEngine(stage, editorMode, key);
    return true;
}

void HalvosMain::buildEngine(const StageDescription& stage, bool editorMode, const std::string& key) {
    destroyEngine();
    EngineOptions options;
    options.editor = editorMode;
    options.key = key;
    options.size = {HalvoWrapper::CANVASWIDTH, HalvoWrapper::CANVASHEIGHT};
    // Touches come in window pixels; this node's placement maps them to the canvas.
    options.touchSpace = this;
    if (test_) options.seed = TESTSEED;
    if (editorMode) {
        options.beforeBuild = [this, key](HalvosEngine& e) {
            EditorHost host;
            host.save = [this](const std::string& k, const std::string& text) { editorSave(k, text); };
            host.runStage = [this](const std::string& k, bool editor) {
                history_.reset();
                runStage(k, editor);
            };
            host.rebuild = [this](const std::string& k, const std::string& text) { rebuildEditor(k, text, editorLook()); };
            host.testPlay = [this](const std::string& k, const std::string& text) { testPlay(k, text); };
            host.publish = [this](const std::string& k) { askToPublish(k); };
            if (!history_ || history_->key != key) {
                history_ = std::make_unique<EditHistory>();
                history_->key = key;
            }
            host.history = history_.get();
            editor_ = std::make_unique<EditorMode>(e, *bgBox, std::move(host));
            this->editorMode = editor_.get();
        };
    }
    engine_ = makeEngine(platform, *this, stage, options);
    // The sky of the stage's setting, behind its ground.
    bgBox->gotoAndStop(int(settingOfStage(key)) + 1);
    engine = engine_.get();
    endConnection_ = engine->ended.connect([this](bool won, const std::string& k) { stageEnd(won, k); });
    SoundControl::playMusic("game1");
    addChild(cover.get());
    cover->mouseEnabled = cover->mouseChildren = false;
    // Play says which stage it is; the editor and a test play have their own words.
    if (!editorMode && !test_) {
        cards->start(stageTitle(key, key == publishedStageID ? publishedName_ : std::string()));
        addChild(cards.get());
    }
    engine->startEngine();
    stageSelect->visible = false;
    followMenuKeys();
}

void HalvosMain::destroyEngine() {
    if (publishPanel) removeChild(publishPanel.get());
    if (cards) {
        cards->clear();
        removeChild(cards.get());
    }
    if (pauseScreen) {
        pauseScreen->visible = false;
        removeChild(pauseScreen.get());
    }
    if (!engine_) return;
    endConnection_.disconnect();
    if (editor_) {
        editor_->destroyEditor();
        platform.defer(std::move(editor_));
        this->editorMode = nullptr;
    }
    engine_->destroy();
    removeChild(engine_.get());
    engine = nullptr;
    // The engine may be dropped from inside its own handler: free it once that has returned.
    platform.defer(std::move(engine_));
}

void HalvosMain::followMenuKeys() {
    // A gamepad's buttons are the select screen's (A starts, B closes) while it shows alone.
    platform.root.menuKeys = stageSelect && stageSelect->visible && !engine;
}

void HalvosMain::selectScreen(bool menuMusic) {
    stageSelect->visible = true;
    bgBox->gotoAndStop(1);
    addChild(stageSelect.get());
    if (menuMusic) SoundControl::playMusic("menu1");
    followMenuKeys();
}

void HalvosMain::stageEnd(bool won, const std::string& key) {
    if (test_) {
        // The end of a test play: no progress, no next stage, back to the editor as it was.
        std::unique_ptr<TestPlay> t = std::move(test_);
        destroyEngine();
        auto n = spellsInteger(t->key) ? leadingInteger(t->key) : std::nullopt;
        if (won && n && userStageStore) {
            // The keys of the last won test play prove the stage can be won.
            nlohmann::json& record = slots::field(userStageStore->data, "stages")[slots::key(*n)];
            if (!record.is_object()) record = nlohmann::json::object();
            record["proof"] = {{"xml", t->text}, {"inputs", writeInputs(t->frames)}, {"seed", TESTSEED}};
            userStageStore->flush();
        }
        removeChild(t->banner.get());
        removeChild(t->bar.get());
        rebuildEditor(t->key, t->text, t->look);
        return;
    }
    destroyEngine();
    auto n = leadingInteger(key);
    if (!n) {
        selectScreen(false);
        return;
    }
    if (won && key != "20") {
        stageSelect->openStages(*n);
        runStage(std::min(*n + 1, MAXSTAGENUMBER), false);
        return;
    }
    selectScreen(true);
    // The stage just left keeps the focus, so Enter tries it again at once.
    stageSelect->focusBox(*n);
    if (won) stageSelect->showAllCleared(true);
}

void HalvosMain::appDeactivated() {
    // An Alt let go in another window never comes back as a release.
    altHeld_ = false;
    if (engine) engine->pause();
    SoundControl::stopMusic();
    // The panel says why the stage stopped; one the player opened stays theirs.
    if (engine && !editorMode && !pauseScreen->visible) {
        pauseScreen->byPlayer = false;
        showPause();
    }
}

void HalvosMain::appActivated() {
    // The player's own pause lasts until they go on.
    if (engine && pauseScreen->visible && pauseScreen->byPlayer) return;
    if (engine) {
        hidePause();
        engine->unpause();
        SoundControl::playMusic("game1", true);
    } else {
        SoundControl::playMusic("menu1", true);
    }
}

void HalvosMain::keyed(KeyEvent& e) {
    if (e.keyCode == keycode::ALT) altHeld_ = true;
    // F11 and Alt+Enter are the window's, wherever the game is: Enter does not also start a
    // stage.
    if (e.keyCode == keycode::F11 || (e.keyCode == keycode::ENTER && altHeld_)) {
        e.stopImmediatePropagation();
        toggleFullscreen();
        return;
    }
    if (e.keyCode != keycode::ESCAPE || !engine || editorMode) return;
    e.stopImmediatePropagation();
    if (pauseScreen->visible) {
        resumeStage();
    } else {
        openPause(true);
    }
}

void HalvosMain::fitToCanvas(double s) {
    // The panel's smallest words are 13 units high; it grows about the canvas's middle.
    double k = legibleScale(s, 13, 460, 250);
    pauseScreen->scaleX = pauseScreen->scaleY = k;
    double c = legibleScale(s, 17, 360, 104);
    // The name's bar and the card grow from the top middle of the canvas, where they stand.
    cards->scaleX = cards->scaleY = c;
    cards->x = 512 * (1 - c);
}

void HalvosMain::openPause(bool byPlayer) {
    // Only a stage in play pauses: the end wait after a win or a loss runs its course.
    if (!engine || editorMode || engine->win || engine->dead || pauseScreen->visible) return;
    engine->pause();
    SoundControl::stopMusic();
    pauseScreen->byPlayer = byPlayer;
    showPause();
}

void HalvosMain::showPause() {
    pauseScreen->visible = true;
    addChild(pauseScreen.get());
}

void HalvosMain::hidePause() {
    pauseScreen->visible = false;
    removeChild(pauseScreen.get());
}

void HalvosMain::resumeStage() {
    if (!engine || !pauseScreen->visible) return;
    SoundControl::keyboard();
    hidePause();
    engine->unpause();
    SoundControl::playMusic("game1", true);
}

void HalvosMain::restartStage() {
    if (!engine) return;
    SoundControl::keyboard();
    std::string key = engine->stageNum;
    hidePause();
    if (test_) {
        // A test play starts again as a test play of the same text, back to the same editor.
        std::string text = test_->text;
        EditorLook look = test_->look;
        dropTestPlay();
        testPlay(key, text);
        if (test_) test_->look = look;
    } else if (key == publishedStageID && !publishedXML.empty()) {
        buildEngine(publishedXML, false, key);
    } else {
        runStage(key, false);
    }
}

void HalvosMain::leaveStage() {
    if (!engine) return;
    SoundControl::keyboard();
    hidePause();
    engine->giveUp();
}

HalvoWrapper::HalvoWrapper(Platform& platform) {
    resizeConnection_ = platform.root.resized.connect([this](int w, int h) { resized(w, h); });
    main = std::make_unique<HalvosMain>(platform);
    // The canvas shows nothing past its edges: the window's bars stay bars.
    main->clip = {0, 0, CANVASWIDTH, CANVASHEIGHT};
    addChild(main.get());
    main->init();
}

void HalvoWrapper::resized(int width, int height) {
    double W = width, H = height;
    double s = W / CANVASWIDTH;
    if (s * CANVASHEIGHT > H) s = H / CANVASHEIGHT;
    main->scaleX = main->scaleY = s;
    main->x = W / 2 - s * CANVASWIDTH / 2;
    main->y = H / 2 - s * CANVASHEIGHT / 2;
}

}  // namespace halvo
