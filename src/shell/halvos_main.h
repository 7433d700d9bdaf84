#pragma once
// The shell: loads the catalogue, shows the select screen, makes one engine for each stage
// started, drops it when the stage ends and goes on to the next numbered stage after a win.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/clip.h"
#include "platform/signal.h"

namespace halvo {

class HalvosEngine;
class Platform;

class HalvosMain : public Node {
public:
    explicit HalvosMain(Platform& platform);
    ~HalvosMain() override;

    Platform& platform;
    std::unique_ptr<Clip> bgBox;
    std::unique_ptr<Clip> cover;
    HalvosEngine* engine = nullptr;  // the running engine, or none
    std::map<int64_t, std::string> stages;  // the in-memory catalogue
    std::string publishedStageID;
    std::string publishedXML;
    // Progress as the select screen records it: the highest stage unlocked.
    int64_t progress = 1;

    void init();
    void stageSelected(int64_t stage, bool editorMode);
    void runStage(const std::string& key, bool editorMode);
    void runStage(int64_t stage, bool editorMode) { runStage(std::to_string(stage), editorMode); }
    // Returns false (and builds nothing) when the text does not parse.
    bool buildEngine(const std::string& stageText, bool editorMode, const std::string& key);
    void destroyEngine();
    // The engine's report of its outcome; a headless runner may take it instead of the shell.
    virtual void stageEnd(bool won, const std::string& key);
    void appDeactivated();
    void appActivated();

    // Until the select screen exists, what showing it means is up to the program.
    std::function<void()> showSelectScreen;
    void openStages(int64_t n);

private:
    void selectScreen(bool menuMusic);
    std::unique_ptr<HalvosEngine> engine_;
    Connection activateConnection_, deactivateConnection_;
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
