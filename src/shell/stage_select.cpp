#include "shell/stage_select.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "assets/asset_library.h"
#include "assets/authored_layout.h"
#include "audio/sound_control.h"
#include "platform/browser.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/catalogue.h"
#include "shell/halvos_main.h"
#include "shell/legible.h"
#include "shell/slot_panel.h"
#include "shell/slot_tools.h"
#include "shell/words.h"
#include "assets/placed_children.h"
#include "world/leading_integer.h"

namespace halvo {

const char* const StageSelect::STOREURL = HALVO_STORE_URL;

namespace {

// The logo, centred above the buttons, in the screen's units (origin at canvas (512, 480)).
constexpr double TITLEY = -245;

// The numbers on the boxes: white, bold, centred on the box.
constexpr double NUMBERSIZE = 22;
constexpr double NUMBERTOP = -14;
constexpr uint32_t NUMBERCOLOUR = 0xFFFFFFFF;

// The keys of play, for a player at a keyboard, under the grid of boxes; in two lines where
// the window is too narrow for one at a readable size.
constexpr char KEYSLINE[] = "Left, Right: walk     Up: jump     Down: pick up, put down     Backspace: leave the stage";
constexpr char KEYSFIRST[] = "Left, Right: walk     Up: jump";
constexpr char KEYSSECOND[] = "Down: pick up, put down     Backspace: leave the stage";
constexpr double KEYSMAX = 30;
constexpr double KEYSSIZE = 14;
constexpr double KEYSY = 200;
constexpr uint32_t KEYSCOLOUR = 0x1F3A66C0;

// Said under the keys when another copy of the game holds the data directory, in the
// captions' ink, which is darker than the keys line's.
constexpr char NOTSAVEDLINE[] = "Another copy of the game has this data open: progress made here will not be saved";
constexpr double NOTSAVEDY = 228;

// What an icon button does, on a dark plate under it while the pointer is over it.
constexpr double TIPSIZE = 13, TIPGAP = 6, TIPPAD = 6;
constexpr uint32_t TIPCOLOUR = 0x1C222CD8;

// Said after the last stage is won, between the title and the buttons.
constexpr char ALLCLEAREDLINE[] = "All twenty stages cleared. Well done!";
constexpr double ALLCLEAREDSIZE = 20;
constexpr double ALLCLEAREDY = -150;
constexpr uint32_t ALLCLEAREDCOLOUR = 0xFFFFFFF0;

// The editor check box's caption: left of it the box, in the screen's dark blue ink.
constexpr char EDITORCAPTION[] = "open in the editor";
constexpr double CAPTIONSIZE = 15;
constexpr double CAPTIONGAP = 18;  // from the box's centre to the text
constexpr double CAPTIONWIDTH = 150;
constexpr double CAPTIONMAX = 21;  // the most they grow in a small window, clear of each other
constexpr uint32_t CAPTIONCOLOUR = 0x1F3A66FF;

// Positions of the buttons made at run time, in the screen's units.
constexpr Point RESETBTNAT{245, -50};
constexpr Point CREDITSBTNAT{385, 375};
constexpr Point EDITORBTNAT{-105, -50};
constexpr Point STAGESBTNAT{35, -50};
constexpr Point SLOTSBTNAT{140, -50};
// The slot tools' caption under their button, and their panel, over the middle of the screen.
constexpr char SLOTSCAPTION[] = "stage slots";
constexpr double SLOTSCAPTIONY = -16;
constexpr Point SLOTPANELAT{0, -24};
constexpr Point MUSICBTNAT{-245, -50};
constexpr Point SOUNDBTNAT{-315, -50};

// The panels' words: dark ink, and a quieter one for captions and hints.
constexpr uint32_t PANELINK = 0x2A3440FF;
constexpr uint32_t PANELQUIET = 0x5A6A86FF;

// The chances of the panel figures' poses.
constexpr double ENEMYIDLEABOVE = 0.5;
constexpr double BOTIDLEABOVE = 0.66, BOTROLLABOVE = 0.33, BOTMIRRORABOVE = 0.5;

std::unique_ptr<Clip> button(Node& parent, std::string_view className, Point at) {
    auto b = std::make_unique<Clip>(AssetLibrary::timeline(className));
    b->name = std::string(className);
    b->x = at.x, b->y = at.y;
    // A press anywhere on the button is the button's, not its art's parts.
    b->mouseChildren = false;
    b->buttonMode = true;
    parent.addChild(b.get());
    return b;
}

// A store's switch: on unless it holds false. Anything but a boolean counts as absent.
bool switchIsOn(const nlohmann::json& data, const char* field) {
    auto it = data.find(field);
    return it == data.end() || !it->is_boolean() || it->get<bool>();
}

}  // namespace

StageSelectBox::StageSelectBox(int64_t number, std::string_view className)
    : Clip(AssetLibrary::timeline(className)), num(number) {
    stageNum.text = std::to_string(number);
    stageNum.size = NUMBERSIZE;
    stageNum.bold = true;
    stageNum.centred = true;
    stageNum.rgba = NUMBERCOLOUR;
    stageNum.y = NUMBERTOP;
    stageNum.name = "stageNum";
    addChild(&stageNum);
    gotoAndStop(1);
    mouseChildren = false;
    buttonMode = true;
}

CheckBox::CheckBox() : Clip(AssetLibrary::timeline("CheckBox")) {
    mouseChildren = false;
    buttonMode = true;
    setSelected(false);
}

void CheckBox::setCaption(const std::string& text, double width, double size) {
    caption_.text = text;
    caption_.size = size;
    caption_.rgba = CAPTIONCOLOUR;
    caption_.x = CAPTIONGAP;
    caption_.y = -size * 0.7;
    // Text has no size the hit test knows of; a clear rectangle stands in for it.
    captionArea_.items.clear();
    captionArea_.addRect(CAPTIONGAP, -size * 0.8, width, size * 1.6, 0x00000000);
    if (!caption_.parent()) {
        addChild(&captionArea_);
        addChild(&caption_);
    }
}

void CheckBox::setSelected(bool on) {
    selected = on;
    gotoAndStop(on ? "checked" : "unchecked");
}


ResetScreen::ResetScreen() : Clip(AssetLibrary::timeline("ResetScreen")) {
    enemy = placedClip(*this, "ResetScreen", "enemy");
    resetBtn = placedClip(*this, "ResetScreen", "resetBtn");
    cancelBtn = placedClip(*this, "ResetScreen", "cancelBtn");
    placeWords(*this, question, "Reset progress?", 0, -94, {22, true, PANELINK});
    placeWords(*this, warning, "All stages but the first will be locked again.", 0, -60, {15, false, PANELINK});
    placeWords(*this, resetCaption, "Reset", resetBtn->x, resetBtn->y + 30, {13, false, PANELQUIET});
    placeWords(*this, cancelCaption, "Cancel", cancelBtn->x, cancelBtn->y + 30, {13, false, PANELQUIET});
    resetBtn->mouseChildren = cancelBtn->mouseChildren = false;
    resetBtn->buttonMode = cancelBtn->buttonMode = true;
}

EditorScreen::EditorScreen() : Clip(AssetLibrary::timeline("EditorScreen")) {
    bot = placedClip(*this, "EditorScreen", "bot");
    head = placedClip(*bot, "Player", "head");
    static const char* const text[] = {
        "Tick \"open in the editor\", then press a stage's box.",
        "Pick a piece on the palette, press the background to place it.",
        "Handles move, resize and remove; the wheel or a pinch zooms.",
        "Every release saves. Ctrl+Z undoes, Ctrl+Y redoes.",
        "In the editor the robot is driven with the keys only.",
    };
    constexpr double TOP = -68, STEP = 19;
    // The figure stands under the words.
    constexpr double BOTY = 98;
    bot->y = BOTY;
    auto line = [this](const char* t, double y, double size, bool bold, uint32_t rgba) {
        auto l = std::make_unique<Label>();
        placeWords(*this, *l, t, 0, y, {size, bold, rgba});
        lines.push_back(std::move(l));
    };
    line("Make your own stages", -96, 18, true, PANELINK);
    double y = TOP;
    for (const char* t : text) {
        line(t, y, 14, false, PANELINK);
        y += STEP;
    }
    line("Press anywhere to close", 126, 12, false, PANELQUIET);
}

StageSelect::StageSelect(Platform& p) : platform(p) {
    for (const AuthoredChild& c : authoredChildren("StageSelect")) {
        std::string_view n = c.name;
        if (n == "upgradeLayer") {
            upgradeLayer = std::make_unique<Node>();
            placeAuthored(*this, *upgradeLayer, "StageSelect", n);
            btnUpgrade = placedClip(*upgradeLayer, "upgradeLayer", "btnUpgrade");
            btnUpgrade->mouseChildren = false;
            btnUpgrade->buttonMode = true;
        } else if (n == "check_editor") {
            check_editor = std::make_unique<CheckBox>();
            placeAuthored(*this, *check_editor, "StageSelect", n);
            check_editor->setCaption(EDITORCAPTION, CAPTIONWIDTH, CAPTIONSIZE);
        } else if (n == "resetScreen") {
            resetScreen = std::make_unique<ResetScreen>();
            placeAuthored(*this, *resetScreen, "StageSelect", n);
            resetHome_ = resetScreen->y;
        } else if (n == "editorScreen") {
            editorScreen = std::make_unique<EditorScreen>();
            placeAuthored(*this, *editorScreen, "StageSelect", n);
            editorHome_ = editorScreen->y;
        } else if (n == "userStagesScreen") {
            userStagesScreen = std::make_unique<UserStagesScreen>();
            placeAuthored(*this, *userStagesScreen, "StageSelect", n);
            stagesHome_ = userStagesScreen->y;
        }
    }
}

StageSelect::~StageSelect() = default;

void StageSelect::onPress(Node& node, std::function<void()> fn) {
    connections_.push_back(platform.root.pointer.onPress(node, [fn = std::move(fn)](PointerEvent&) { fn(); }));
}

void StageSelect::init() {
    if (main) slotTools = std::make_unique<SlotTools>(*main);
    title = std::make_unique<Clip>(AssetLibrary::timeline("TitleLogo"));
    title->name = "TitleLogo";
    title->y = TITLEY;
    title->mouseEnabled = false;
    addChild(title.get());

    keysLine = std::make_unique<Label>();
    keysLine->text = KEYSLINE;
    keysLine->size = KEYSSIZE;
    keysLine->centred = true;
    keysLine->rgba = KEYSCOLOUR;
    keysLine->y = KEYSY;
    keysLine->mouseEnabled = false;
    addChild(keysLine.get());
    keysLine2 = std::make_unique<Label>();
    keysLine2->text = KEYSSECOND;
    keysLine2->centred = true;
    keysLine2->rgba = KEYSCOLOUR;
    keysLine2->mouseEnabled = false;
    keysLine2->visible = false;
    addChild(keysLine2.get());

    if (main && !main->savesData) {
        notSavedLine = std::make_unique<Label>();
        notSavedLine->text = NOTSAVEDLINE;
        notSavedLine->size = KEYSSIZE;
        notSavedLine->centred = true;
        notSavedLine->rgba = CAPTIONCOLOUR;
        notSavedLine->y = NOTSAVEDY;
        notSavedLine->mouseEnabled = false;
        addChild(notSavedLine.get());
    }

    stagesLayer = std::make_unique<Node>();
    stagesLayer->name = "stagesLayer";
    addChild(stagesLayer.get());

    for (int k = 1; k <= BOXCOUNT; ++k) {
        int c = (k - 1) % BOXCOLUMNS, r = (k - 1) / BOXCOLUMNS;
        auto box = std::make_unique<StageSelectBox>(k);
        box->x = (c - 4.5) * BOXSTEPX;
        box->y = BOXTOP + BOXSTEPY * r;
        stagesLayer->addChild(box.get());
        StageSelectBox& b = *box;
        onPress(b, [this, &b] { stageSelected(b); });
        boxes.push_back(std::move(box));
    }

    // Above the boxes, under the pointer's presses.
    focusRing = std::make_unique<Clip>(AssetLibrary::timeline("FocusRing"));
    focusRing->mouseEnabled = false;
    focusRing->visible = false;
    stagesLayer->addChild(focusRing.get());
    // The pointer over an open box gives it the focus, so keys and pointer never disagree;
    // over an icon button, it says what the button does.
    connections_.push_back(platform.root.pointer.moved.connect([this](PointerEvent&) {
        const Node* over = platform.root.pointer.hovered;
        auto* b = dynamic_cast<const StageSelectBox*>(over);
        if (b && b != creditsBtn.get() && b->alpha == 1) focusBox(b->num);
        showTooltip(over);
    }));

    allClearedLine = std::make_unique<Label>();
    allClearedLine->text = ALLCLEAREDLINE;
    allClearedLine->size = ALLCLEAREDSIZE;
    allClearedLine->bold = true;
    allClearedLine->centred = true;
    allClearedLine->rgba = ALLCLEAREDCOLOUR;
    allClearedLine->y = ALLCLEAREDY;
    allClearedLine->mouseEnabled = false;
    allClearedLine->visible = false;
    addChild(allClearedLine.get());

    // After the canvas is fitted to the new size (the wrapper hears of it first).
    connections_.push_back(platform.root.resized.connect([this](int, int) {
        if (parent()) fitToCanvas(parent()->scaleX);
    }));

    keys.clear();
    connections_.push_back(platform.root.keyDown.connect([this](KeyEvent& e) { keyed(e); }));
    connections_.push_back(platform.root.keyUp.connect([this](KeyEvent& e) { keyedUp(e); }));

    resetBtn = button(*stagesLayer, "ResetBtn", RESETBTNAT);
    onPress(*resetBtn, [this] { toggleReset(); });

    creditsBtn = std::make_unique<CreditsBtn>();
    creditsBtn->x = CREDITSBTNAT.x, creditsBtn->y = CREDITSBTNAT.y;
    creditsBtn->visible = false;
    stagesLayer->addChild(creditsBtn.get());
    onPress(*creditsBtn, [this] { stageSelected(*creditsBtn); });

    resetScreen->visible = false;
    onPress(*resetScreen->resetBtn, [this] { doClearProgress(); });
    onPress(*resetScreen->cancelBtn, [this] { toggleReset(); });
    resetScreen->enemy->stop();

    userStagesScreen->visible = false;
    userStagesScreen->main = main;
    onPress(*userStagesScreen->btnBack, [this] { toggleUserStages(); });

    editorBtn = button(*this, "EditorBtn", EDITORBTNAT);
    onPress(*editorBtn, [this] { toggleEditor(); });
    stagesBtn = button(*this, "StagesButton", STAGESBTNAT);
    onPress(*stagesBtn, [this] { toggleUserStages(); });
    if (slotTools) {
        slotsBtn = button(*this, "SlotsBtn", SLOTSBTNAT);
        onPress(*slotsBtn, [this] { toggleSlots(); });
        slotsCaption = std::make_unique<Label>();
        slotsCaption->text = SLOTSCAPTION;
        slotsCaption->size = CAPTIONSIZE;
        slotsCaption->rgba = CAPTIONCOLOUR;
        slotsCaption->centred = true;
        slotsCaption->x = SLOTSBTNAT.x;
        slotsCaption->y = SLOTSCAPTIONY;
        slotsCaption->mouseEnabled = false;
        addChild(slotsCaption.get());
        slotPanel = std::make_unique<SlotPanel>(*slotTools);
        slotPanel->x = SLOTPANELAT.x, slotPanel->y = SLOTPANELAT.y;
        slotPanel->visible = false;
        addChild(slotPanel.get());
        onPress(*slotPanel->btnBack, [this] { toggleSlots(); });
    }

    onPress(*editorScreen, [this] { toggleEditor(); });
    editorScreen->visible = false;
    editorScreen->bot->stop();
    editorScreen->head->stop();

    musicBtn = button(*this, "btn_music", MUSICBTNAT);
    onPress(*musicBtn, [this] { musicPressed(); });
    soundBtn = button(*this, "btn_sound", SOUNDBTNAT);
    onPress(*soundBtn, [this] { soundPressed(); });

    onPress(*btnUpgrade, [this] { upgradePressed(); });
    setStoreUrl(STOREURL);

    tooltips = {{soundBtn.get(), "sound effects on or off"},
                {musicBtn.get(), "music on or off"},
                {editorBtn.get(), "how to make your own stages"},
                {stagesBtn.get(), "stages other players published"},
                {resetBtn.get(), "reset progress"},
                {btnUpgrade.get(), "the full game"}};
    tipPlate.mouseEnabled = tipText.mouseEnabled = false;
    tipText.size = TIPSIZE;
    tipText.centred = true;
    tipText.rgba = 0xFFFFFFFF;
    addChild(&tipPlate);
    addChild(&tipText);
    showTooltip(nullptr);
    fitToCanvas(parent() ? parent()->scaleX : 1);
    connections_.push_back(platform.root.pointer.onClick(
        *check_editor, [this](PointerEvent&) { check_editor->setSelected(!check_editor->selected); }));

    settings = main ? main->settingsStore.get() : nullptr;
    if (!settings) {
        ownSettings_ = std::make_unique<LocalStore>();
        settings = ownSettings_.get();
    }
    // Below, and in openStages, a field of the wrong kind is repaired as if it were absent.
    keepAsideIfWrong(*settings, {wrongKind(settings->data, "progress", isNumber, "a number"),
                                 wrongKind(settings->data, "music", isBoolean, "true or false"),
                                 wrongKind(settings->data, "sound", isBoolean, "true or false"),
                                 wrongKind(settings->data, "fullscreen", isBoolean, "true or false")});
    openStages();

    auto& data = settings->data;
    if (!data.contains("music") || !data["music"].is_boolean()) data["music"] = true;
    if (!data.contains("sound") || !data["sound"].is_boolean()) data["sound"] = true;
    flushSettings();

    if (switchIsOn(data, "music")) {
        musicBtn->gotoAndStop(1);
        SoundControl::musicVolume = SoundControl::DEFAULTMUSICVOL;
        SoundControl::playMusic("menu1");
    } else {
        musicBtn->gotoAndStop(2);
        SoundControl::musicVolume = 0;
        SoundControl::stopMusic();
    }
    if (switchIsOn(data, "sound")) {
        soundBtn->gotoAndStop(1);
        SoundControl::effectsVolume = 1;
    } else {
        soundBtn->gotoAndStop(2);
        SoundControl::effectsVolume = 0;
    }
}

void StageSelect::flushSettings() { settings->flush(); }

double StageSelect::progress() const {
    if (!settings) return 0;
    auto it = settings->data.find("progress");
    return it != settings->data.end() && it->is_number() ? it->get<double>() : 0;
}

void StageSelect::openStages(int64_t n) {
    int64_t m = n < std::numeric_limits<int64_t>::max() ? n + 1 : n;
    // A progress that is not a number reads as absent.
    double p = progress();
    if (p == 0) {
        p = 1;
        settings->data["progress"] = 1;
    }
    if (p < double(m)) {
        p = double(m);
        settings->data["progress"] = m;
    }
    flushSettings();

    creditsBtn->visible = false;
    for (auto& box : boxes) {
        double k = double(box->num);
        box->alpha = k <= p ? 1 : LOCKEDALPHA;
        // The look says what the opacity does: the next stage to play stands out.
        box->gotoAndStop(k < p ? "unlocked" : k == p ? "current" : "locked");
    }
    if (p > double(CREDITSAFTER)) creditsBtn->visible = true;
    // The next stage to play has the focus, unless an open box has it already.
    if (focus == 0 || boxes[std::size_t(focus - 1)]->alpha < 1) focusBox(int64_t(std::min(p, double(BOXCOUNT))));
}

void StageSelect::focusBox(int64_t n) {
    focus = n >= 1 && n <= BOXCOUNT ? n : 0;
    if (!focusRing) return;
    focusRing->visible = focus > 0 && stagesLayer->visible;
    if (focus == 0) return;
    const StageSelectBox& b = *boxes[std::size_t(focus - 1)];
    focusRing->x = b.x, focusRing->y = b.y;
}

void StageSelect::moveFocus(int step) {
    auto open = [this](int64_t n) { return n >= 1 && n <= BOXCOUNT && boxes[std::size_t(n - 1)]->alpha == 1; };
    if (focus == 0) {
        focusBox(int64_t(std::min(progress(), double(BOXCOUNT))));
        return;
    }
    int64_t to = focus + step;
    if (std::abs(step) == BOXCOLUMNS && to >= 1 && to <= BOXCOUNT) {
        // A row down onto locked boxes lands on the last open one of that row.
        int64_t rowStart = (to - 1) / BOXCOLUMNS * BOXCOLUMNS + 1;
        while (to >= rowStart && !open(to)) --to;
    }
    if (open(to)) focusBox(to);
}

void StageSelect::showAllCleared(bool on) { allClearedLine->visible = on; }

void StageSelect::fitToCanvas(double s) {
    if (!(s > 0)) s = 1;
    // The keys: one line while it can be read, else two of a size that can.
    double size = std::clamp(MINTEXTPIXELS / s, KEYSSIZE, KEYSMAX);
    bool split = size > KEYSSIZE;
    keysLine->text = split ? KEYSFIRST : KEYSLINE;
    keysLine->size = keysLine2->size = size;
    keysLine->y = split ? KEYSY - size * 0.4 : KEYSY;
    keysLine2->y = keysLine->y + size * 1.3;
    keysLine2->visible = split && keysLine->visible;
    // The captions grow as far as their neighbours leave room.
    double caption = std::clamp(MINTEXTPIXELS / s, CAPTIONSIZE, CAPTIONMAX);
    check_editor->setCaption(EDITORCAPTION, CAPTIONWIDTH * caption / CAPTIONSIZE, caption);
    if (slotsCaption) {
        // Grown, it would run into the check box's words: it steps down a line instead.
        slotsCaption->size = caption;
        slotsCaption->y = caption > CAPTIONSIZE ? SLOTSCAPTIONY + caption * 1.1 : SLOTSCAPTIONY;
    }
    // The panels grow about their places, kept inside the canvas (this screen's origin is
    // the canvas's (512, 480)).
    struct Panel {
        Node* node;
        double w, h, text, y;
    } panels[] = {{resetScreen.get(), 520, 300, 13, resetHome_},
                  {editorScreen.get(), 520, 300, 12, editorHome_},
                  {userStagesScreen.get(), 640, 540, 13, stagesHome_}};
    for (const Panel& p : panels) {
        double k = legibleScale(s, p.text, p.w, p.h);
        p.node->scaleX = p.node->scaleY = k;
        p.node->y = keptInside(p.y, p.h * k, -24);
    }
}

void StageSelect::showTooltip(const Node* over) {
    auto it = over ? tooltips.find(over) : tooltips.end();
    bool shown = it != tooltips.end() && over->visible && stagesLayer->visible;
    tipPlate.visible = tipText.visible = shown;
    if (!shown) return;
    // Under the button, in this screen's units; the font's width is about half its size.
    Point at = globalToLocal(over->localToGlobal({0, 0}));
    Rect art = over->bounds(this);
    tipText.text = it->second;
    tipText.x = at.x;
    tipText.y = art.bottom() + TIPGAP;
    double w = double(it->second.size()) * TIPSIZE * 0.56 + 2 * TIPPAD;
    tipPlate.items.clear();
    tipPlate.addRect(at.x - w / 2, tipText.y - TIPPAD / 2, w, TIPSIZE + TIPPAD * 1.4, TIPCOLOUR);
    // Above the buttons and panels alike.
    addChild(&tipPlate);
    addChild(&tipText);
}

void StageSelect::stageSelected(const StageSelectBox& box) {
    // Control held opens a locked box too, so any stage can be tried out (and a solution
    // watched) without playing up to it.
    if (box.alpha < 1 && !keys[keycode::CONTROL]) return;  // locked
    SoundControl::keyboard();
    auto n = leadingInteger(box.stageNum.text);
    if (!n || !main) return;
    main->stageSelected(*n, check_editor->selected);
}

void StageSelect::keyed(KeyEvent& e) {
    // Keys pressed during a stage are the stage's: none of them is held here afterwards.
    if (!visible) return;
    keys[e.keyCode] = true;
    if (e.keyCode == keycode::SLASH && slotTools) slotTools->exportSlots();
    // Escape closes the panel that is open, as its back or cancel button does.
    if (e.keyCode == keycode::ESCAPE) {
        if (resetScreen->visible) toggleReset();
        else if (editorScreen->visible) toggleEditor();
        else if (userStagesScreen->visible) toggleUserStages();
        else if (slotPanel && slotPanel->visible) toggleSlots();
        return;
    }
    // The boxes take the arrows and Enter only while no panel lies over them.
    if (!stagesLayer->visible) return;
    switch (e.keyCode) {
        case keycode::LEFT: moveFocus(-1); break;
        case keycode::RIGHT: moveFocus(1); break;
        case keycode::UP: moveFocus(-BOXCOLUMNS); break;
        case keycode::DOWN: moveFocus(BOXCOLUMNS); break;
        case keycode::ENTER:
        case keycode::SPACE:
            if (focus > 0) stageSelected(*boxes[std::size_t(focus - 1)]);
            break;
        default: break;
    }
}

void StageSelect::keyedUp(KeyEvent& e) { keys[e.keyCode] = false; }

void StageSelect::musicPressed() {
    SoundControl::keyboard();
    auto& data = settings->data;
    if (switchIsOn(data, "music")) {
        data["music"] = false;
        musicBtn->gotoAndStop(2);
        SoundControl::musicVolume = 0;
        SoundControl::stopMusic();
    } else {
        data["music"] = true;
        musicBtn->gotoAndStop(1);
        SoundControl::musicVolume = SoundControl::DEFAULTMUSICVOL;
        SoundControl::playMusic("menu1", true);
    }
    flushSettings();
}

void StageSelect::soundPressed() {
    auto& data = settings->data;
    if (switchIsOn(data, "sound")) {
        data["sound"] = false;
        soundBtn->gotoAndStop(2);
        SoundControl::effectsVolume = 0;
    } else {
        data["sound"] = true;
        soundBtn->gotoAndStop(1);
        SoundControl::effectsVolume = 1;
    }
    flushSettings();
    // After the change: silent when sound has just gone off, heard when it has come on.
    SoundControl::keyboard();
}

void StageSelect::toggleReset() {
    SoundControl::keyboard();
    resetScreen->visible = !resetScreen->visible;
    if (resetScreen->visible) {
        resetScreen->enemy->gotoAndPlay(platform.random.next() > ENEMYIDLEABOVE ? "idle" : "startCrawl");
    } else {
        resetScreen->enemy->stop();
    }
    addChild(resetScreen.get());
    setBtnVis(!resetScreen->visible);
}

void StageSelect::doClearProgress() {
    SoundControl::keyboard();
    settings->data["progress"] = 1;
    flushSettings();
    openStages();
    toggleReset();
}

void StageSelect::toggleEditor() {
    SoundControl::keyboard();
    editorScreen->visible = !editorScreen->visible;
    Clip& bot = *editorScreen->bot;
    if (editorScreen->visible) {
        if (platform.random.next() > BOTIDLEABOVE) {
            bot.gotoAndPlay("idle");
        } else {
            bot.gotoAndPlay(platform.random.next() > BOTROLLABOVE ? "rollstart" : "jumpstart");
        }
        // Each flip adds to the last: the figure keeps whichever way it was left facing.
        if (platform.random.next() > BOTMIRRORABOVE) bot.scaleX = -bot.scaleX;
    } else {
        bot.stop();
        editorScreen->head->stop();
    }
    addChild(editorScreen.get());
    setBtnVis(!editorScreen->visible);
}

void StageSelect::toggleUserStages() {
    SoundControl::keyboard();
    userStagesScreen->visible = !userStagesScreen->visible;
    if (userStagesScreen->visible) {
        addChild(userStagesScreen.get());
        userStagesScreen->getStages();
    }
    setBtnVis(!userStagesScreen->visible);
    // The list reaches up over the logo.
    title->visible = !userStagesScreen->visible;
}

void StageSelect::toggleSlots() {
    if (!slotPanel) return;
    SoundControl::keyboard();
    slotPanel->visible = !slotPanel->visible;
    if (slotPanel->visible) addChild(slotPanel.get());
    setBtnVis(!slotPanel->visible);
    // The check box and the logo lie under the panel.
    check_editor->visible = title->visible = !slotPanel->visible;
}

void StageSelect::setBtnVis(bool v) {
    // The keys line too: a panel's lower edge would run through it.
    Node* const buttons[] = {upgradeLayer.get(), stagesLayer.get(), editorBtn.get(), stagesBtn.get(),
                             musicBtn.get(),     soundBtn.get(),    slotsBtn.get(),  slotsCaption.get(),
                             keysLine.get()};
    for (Node* n : buttons) {
        if (n) n->visible = v;
    }
    upgradeLayer->visible = v && !storeUrl.empty();
    if (!v) showTooltip(nullptr);
    keysLine2->visible = v && keysLine->text != KEYSLINE;
    if (focusRing) focusRing->visible = v && focus > 0;
}

void StageSelect::upgradePressed() {
    if (storeUrl.empty()) return;
    if (main && main->browser) {
        main->browser->openUrl(storeUrl);
    } else {
        platform.log("no browser to open " + storeUrl);
    }
}

void StageSelect::setStoreUrl(std::string url) {
    storeUrl = std::move(url);
    upgradeLayer->visible = !storeUrl.empty() && stagesLayer->visible;
}

}  // namespace halvo
