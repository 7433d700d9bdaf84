#pragma once
// The shell: loads the catalogue, shows the select screen, makes one engine for each stage
// started, drops it when the stage ends and goes on to the next numbered stage after a win.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/app_options.h"
#include "platform/clip.h"
#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/http.h"
#include "platform/signal.h"

namespace halvo {

class Browser;
class DataDirLock;
class EditorMode;
struct EditHistory;
class HalvosEngine;
class LocalStore;
class PauseScreen;
class Platform;
class PublishPanel;
class StageCards;
class StageSelect;
struct StageDescription;

class HalvosMain : public Node {
public:
    explicit HalvosMain(Platform& platform);
    ~HalvosMain() override;

    Platform& platform;
    std::unique_ptr<Clip> bgBox;
    std::unique_ptr<Clip> cover;
    HalvosEngine* engine = nullptr;  // the running engine, or none
    EditorMode* editorMode = nullptr;  // its editor, when it runs in editor mode
    std::map<int64_t, std::string> stages;  // the in-memory catalogue
    // The three local stores, opened once in `init` and shared by everything that uses them,
    // so that no two copies of one store disagree.
    std::unique_ptr<LocalStore> stageStore, settingsStore, userStageStore;
    // The hold on the data directory, kept for the run, so that a second copy of the game
    // started on the same directory does not write over this one's stores.
    std::unique_ptr<DataDirLock> dataLock;
    // False when another copy of the game holds the data directory: this one reads the
    // stores but writes none of them, and the select screen says so.
    bool savesData = true;
    // The select screen, made at start-up and kept for the run; hidden while a stage runs.
    std::unique_ptr<StageSelect> stageSelect;
    std::string publishedStageID;
    std::string publishedXML;
    // Where the store page opens; the app sets it. Without one the address is only logged.
    Browser* browser = nullptr;
    // The stage server that the published stages come from and go to; the app sets it.
    std::string stageServer = DEFAULTSTAGESERVER;

    void init();
    void stageSelected(int64_t stage, bool editorMode);
    // With `saved`, a numbered stage opened in the editor starts from the text last saved in
    // its slot of the stage store, when there is one, instead of the catalogue's.
    void runStage(const std::string& key, bool editorMode, bool saved = false);
    void runStage(int64_t stage, bool editorMode) { runStage(std::to_string(stage), editorMode); }
    // The editor's save: the stage text into the stage store's slot of a numbered key and into
    // the `xml` of the user stage store's record of it, each flushed; failures are ignored.
    void editorSave(const std::string& key, const std::string& text);
    // Returns false (and builds nothing) when the text does not parse.
    bool buildEngine(const std::string& stageText, bool editorMode, const std::string& key);
    void buildEngine(const StageDescription& stage, bool editorMode, const std::string& key);
    void destroyEngine();
    // The engine's report of its outcome; a headless runner may take it instead of the shell.
    virtual void stageEnd(bool won, const std::string& key);
    void appDeactivated();
    void appActivated();
    // F11 and Alt+Enter: fullscreen or back, the choice kept in the settings store and
    // restored at the next start.
    void toggleFullscreen();

    // The pause panel over a running stage (not in the editor): Escape opens and closes it.
    std::unique_ptr<PauseScreen> pauseScreen;
    // `byPlayer` for Escape; else the window lost focus.
    void openPause(bool byPlayer);
    void resumeStage();
    // The stage started again as it was started: a loss is not recorded.
    void restartStage();
    void leaveStage();
    // The stage's name, then its cleared card.
    std::unique_ptr<StageCards> cards;
    // Grows the words over a stage (the pause panel, the stage's name and card) back to a
    // readable size in small windows; `canvasScale` is this node's scale.
    void fitToCanvas(double canvasScale);
    // Every filled slot of the stage store in the catalogue form, also said on the console.
    std::string exportAllStages();

    // The published stages (shell/published_stages.cpp).
    // The stages this user published, from "halvoPublished": id -> {token, name, date}.
    std::unique_ptr<LocalStore> publishedStore;
    // Sends the stage request for `id`; its reply starts the stage under "published_" + id.
    void loadPublishedStage(const std::string& id);
    // A stage reply: backslashes dropped, kept in publishedXML, built and run. An empty reply
    // or one that does not build leaves the list shown, saying so.
    void loadedPublished(const std::string& reply);
    // Publishes a stage text with the keys that win it; `done` gets the new id, or the one
    // sentence why not. The token that takes it down is kept in the published store.
    using PublishDone = std::function<void(const std::string& id, const std::string& refusal)>;
    void publishStage(const std::string& name, const std::string& user, const std::string& xml,
                      const std::string& inputs, int64_t seed, PublishDone done);
    // Takes down a stage this user published; `done` gets whether it went, or why not.
    void takeDownPublished(const std::string& id, std::function<void(bool removed, const std::string& why)> done);
    // Whether the published store holds the token of `id`.
    bool ownsPublished(const std::string& id) const;
    // The editor's Publish: the stage of `key` as saved, with the keys of its last won test.
    // Empty when it can be sent; else the sentence saying what is missing.
    std::string publishableProof(const std::string& key, std::string& xml, std::string& inputs, int64_t& seed) const;
    // The editor's Publish button: the panel that asks for the names and sends the stage.
    void askToPublish(const std::string& key);
    std::unique_ptr<PublishPanel> publishPanel;
    // Wraps a reply's handler so that it does nothing once the shell is gone.
    HttpClient::Done whileAlive(HttpClient::Done handler) const;

private:
    void selectScreen(bool menuMusic);
    std::unique_ptr<HalvosEngine> engine_;
    std::unique_ptr<EditorMode> editor_;
    // The changes made in the editor to the stage it has open; a new stage, Restart or Play
    // start afresh.
    std::unique_ptr<EditHistory> history_;
    // How the editor was left: restored after an undo, a redo or a test play.
    struct EditorLook {
        std::string type = "Block";
        double zoom = 1;
        Point palette{0, 200};
    };
    EditorLook editorLook() const;
    // Undo, redo and the end of a test play: the stage rebuilt in the editor from a text,
    // looking as it was left.
    void rebuildEditor(const std::string& key, const std::string& text, const EditorLook& look);
    // A test play of the edited stage: its text played, its keys recorded, and the editor
    // back when it ends.
    void testPlay(const std::string& key, const std::string& text);
    struct TestPlay;
    std::unique_ptr<TestPlay> test_;
    // Ends a test play without its outcome: a published stage that comes in its middle
    // replaces it, and its end is not the test's.
    void dropTestPlay();
    Connection activateConnection_, deactivateConnection_, endConnection_, keyConnection_, tickConnection_,
        resizeConnection_;
    void keyed(KeyEvent& e);
    Connection keyUpConnection_;
    bool altHeld_ = false;
    void showPause();
    void followMenuKeys();
    void hidePause();
    std::vector<Connection> connections_;
    // The published stage's name, for its label, kept from the listing when it is fetched.
    std::string publishedName_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The root visual object: fits the 1024 x 912 canvas into the window and holds the shell.
class HalvoWrapper : public Node {
public:
    static constexpr double CANVASWIDTH = 1024;
    static constexpr double CANVASHEIGHT = 912;

    explicit HalvoWrapper(Platform& platform);
    void resized(int width, int height);
    std::unique_ptr<HalvosMain> main;

private:
    Connection resizeConnection_;
};

}  // namespace halvo
