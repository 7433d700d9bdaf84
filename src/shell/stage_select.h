#pragma once
// The stage select screen, shown at start-up and between stages: the grid of numbered stage
// boxes that unlock with progress, the music and sound switches, the reset, editor
// information and published-stage panels, and the credits and upgrade buttons. Progress and
// the two switches live in the settings store.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clip.h"
#include "platform/events.h"
#include "platform/signal.h"
#include "shell/user_stages_screen.h"

namespace halvo {

class HalvosMain;
class SlotPanel;
class SlotTools;
class LocalStore;
class Platform;

// A numbered box that starts its stage when pressed; the credits button is one as well.
class StageSelectBox : public Clip {
public:
    explicit StageSelectBox(int64_t number, std::string_view className = "StageSelectBox");

    // The number as shown; a press starts the stage this text names.
    Label stageNum;
    int64_t num = 0;
};

// The button that starts the credits stage; it shows once progress has passed 60.
class CreditsBtn : public StageSelectBox {
public:
    static constexpr int64_t CREDITSSTAGE = 61;
    CreditsBtn() : StageSelectBox(CREDITSSTAGE, "CreditsBtn") {}
};

// A check box with an unticked and a ticked look; each click flips it.
class CheckBox : public Clip {
public:
    CheckBox();
    bool selected = false;
    void setSelected(bool on);
    // The words beside the box, which take a click as the box does.
    void setCaption(const std::string& text, double width, double size);

private:
    Label caption_;
    Shape captionArea_;
};

// The panel that asks before progress is reset: what a reset does, a monster figure,
// confirm and cancel.
class ResetScreen : public Clip {
public:
    ResetScreen();
    std::unique_ptr<Clip> enemy;
    std::unique_ptr<Clip> resetBtn;  // confirms
    std::unique_ptr<Clip> cancelBtn;
    Label question, warning, resetCaption, cancelCaption;
};

// The panel that tells about editor mode, with a robot figure whose head moves on its own.
class EditorScreen : public Clip {
public:
    EditorScreen();
    std::unique_ptr<Clip> bot;
    std::unique_ptr<Clip> head;  // a child of bot
    // What the editor is and how it is used, in a few lines, and how the panel closes.
    std::vector<std::unique_ptr<Label>> lines;
};

class StageSelect : public Node {
public:
    static constexpr int BOXCOUNT = 20;
    static constexpr int BOXCOLUMNS = 10;
    static constexpr double BOXSTEPX = 70, BOXSTEPY = 65, BOXTOP = 80;
    static constexpr double LOCKEDALPHA = 0.5;
    // Progress past which the credits button shows.
    static constexpr int64_t CREDITSAFTER = 60;
    // The store page that the upgrade button opens, a setting of the build; empty (the
    // default) when the game has none, and then the button does not show.
    static const char* const STOREURL;

    // Builds the objects the layout places; init builds the rest.
    explicit StageSelect(Platform& platform);
    ~StageSelect() override;

    Platform& platform;
    HalvosMain* main = nullptr;
    // The stage slot tools; "/" fills their paste area with the export of every slot,
    // whether their panel is open or not.
    std::unique_ptr<SlotTools> slotTools;
    // The button that opens the tools' panel, with its caption under it, and the panel.
    std::unique_ptr<Clip> slotsBtn;
    std::unique_ptr<Label> slotsCaption;
    std::unique_ptr<SlotPanel> slotPanel;
    // The settings store (the shell's): progress and the music and sound switches.
    LocalStore* settings = nullptr;

    // The boxes and the reset and credits buttons, shown and hidden together.
    std::unique_ptr<Clip> title;  // the game's logo above everything
    std::unique_ptr<Label> keysLine;  // the keys, in one line under the boxes
    // Under the keys, only while another copy of the game holds the data directory.
    std::unique_ptr<Label> notSavedLine;
    std::unique_ptr<Node> stagesLayer;
    std::vector<std::unique_ptr<StageSelectBox>> boxes;
    // Keys held down while the screen is shown, by key code.
    std::map<int, bool> keys;
    std::unique_ptr<Clip> resetBtn;
    std::unique_ptr<CreditsBtn> creditsBtn;
    std::unique_ptr<Clip> editorBtn, stagesBtn;
    std::unique_ptr<Clip> musicBtn, soundBtn;  // frame 1 on, frame 2 off

    // Placed by the layout.
    std::unique_ptr<Node> upgradeLayer;
    std::unique_ptr<Clip> btnUpgrade;
    std::unique_ptr<CheckBox> check_editor;  // ticked: stages start in editor mode
    std::unique_ptr<ResetScreen> resetScreen;
    std::unique_ptr<EditorScreen> editorScreen;
    std::unique_ptr<UserStagesScreen> userStagesScreen;

    // The box that Enter (or Space) starts, drawn with a ring: the arrow keys move it over the
    // unlocked boxes and the pointer's hover moves it too. 0 when no box has it.
    int64_t focus = 0;
    std::unique_ptr<Clip> focusRing;
    // Gives box n (1 to 20) the focus, locked or not; any other number takes it away.
    void focusBox(int64_t n);
    // The arrows: one box sideways, one row up or down, over unlocked boxes only.
    void moveFocus(int step);
    // What an icon button does, said under it while the pointer is over it.
    Shape tipPlate;
    Label tipText;
    std::map<const Node*, std::string> tooltips;
    void showTooltip(const Node* over);
    // Said on the screen after the last stage is won, until the next stage starts.
    std::unique_ptr<Label> allClearedLine;
    void showAllCleared(bool on);

    // Builds the screen once it is attached: it listens to the display root's keys.
    void init();
    // Records that stage n + 1 is unlocked and shows which boxes are.
    void openStages(int64_t n = 0);
    // The highest stage unlocked, as the settings store holds it.
    double progress() const;

    void stageSelected(const StageSelectBox& box);
    void musicPressed();
    void soundPressed();
    void toggleReset();
    void doClearProgress();
    void toggleEditor();
    void toggleUserStages();
    void toggleSlots();
    // Lays the words and panels out for the canvas's scale in the window (1 at 1024 x 912), so
    // they can be read in small windows too.
    void fitToCanvas(double canvasScale);
    // The second half of the keys line, where it is broken in two.
    std::unique_ptr<Label> keysLine2;
    // Shows or hides every button at once, so that no second panel opens over a first.
    void setBtnVis(bool v);
    void upgradePressed();
    // The store page the upgrade button opens; the button shows only when there is one.
    std::string storeUrl;
    void setStoreUrl(std::string url);

private:
    void keyed(KeyEvent& e);
    void keyedUp(KeyEvent& e);
    void onPress(Node& node, std::function<void()> fn);
    void flushSettings();
    std::vector<Connection> connections_;
    // Where the layout puts the panels' middles, before they grow in small windows.
    double resetHome_ = 0, editorHome_ = 0, stagesHome_ = 0;
    // Without a shell's settings store, one that lives in memory.
    std::unique_ptr<LocalStore> ownSettings_;
};

}  // namespace halvo
