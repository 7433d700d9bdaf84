#pragma once
// Editor mode: a running stage made editable. A grid and guide lines over the stage, the
// palette that chooses what a press on the background places, the zoom of the wheel, the
// handles on every piece (move, scale and remove on a block, move on the gate, remove on the
// rest), and the save of the whole stage after every release of the mouse button. Everything
// else plays on as in play: the robot can be driven, the halves slide, the stage can end.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/events.h"
#include "platform/pointer.h"
#include "platform/signal.h"

namespace halvo {

class HalvosEngine;
class Layer;
class Platform;
class Shape;
class TouchPointer;

// The palette: sixteen items, a selector on the chosen one, the top bar it is dragged by,
// and the Restart, Play and export buttons, all placed by the art's layout.
class EditorWindow : public Clip {
public:
    EditorWindow();
    HalvosEngine* engine = nullptr;
    // The kind of piece the next press on the background places.
    std::string type = "Block";
    std::vector<std::unique_ptr<Clip>> parts;  // the layout's children, in its order
    std::vector<std::unique_ptr<Label>> captions;  // what each button does, under it
    Clip* selector = nullptr;
    Clip* topBar = nullptr;
    Clip* btnRestart = nullptr;
    Clip* btnPlay = nullptr;
    Clip* btnTrace = nullptr;
    Clip* btnTest = nullptr;
    Clip* btnPublish = nullptr;
    Clip* btnUndo = nullptr;
    Clip* btnRedo = nullptr;
    // A child of the layout by name, or none.
    Clip* part(std::string_view name) const;
};

// The changes made to one stage in the editor, kept across the engines that undo and redo
// build: the saved texts before the one the stores hold now, and those undone since.
struct EditHistory {
    static constexpr std::size_t MAXSTEPS = 200;
    std::string key;
    std::string current;  // the text last saved
    std::vector<std::string> undone, redone;
    // A saved text: a step when it differs from the last one.
    void saved(const std::string& text);
    void clear() { undone.clear(), redone.clear(), current.clear(); }
};

// What the editor asks of the shell that runs it.
struct EditorHost {
    // The editor's save: the stage text under the stage key, into the stores. Failures are
    // the host's to swallow.
    std::function<void(const std::string& key, const std::string& text)> save;
    // Restart (editor mode) and Play (play mode): a new engine for the same key. Called from
    // inside the editor's own handler: the host may destroy the editor there.
    std::function<void(const std::string& key, bool editor)> runStage;
    // Undo and redo: a new engine in editor mode for the key, built from `text`, keeping the
    // history, the palette's type and the zoom. Called from inside the editor's own handler.
    std::function<void(const std::string& key, const std::string& text)> rebuild;
    // Test: the stage as last saved played in play mode; the host comes back to the editor
    // when that play ends. Called from inside the editor's own handler.
    std::function<void(const std::string& key, const std::string& text)> testPlay;
    // Publish: the stage as saved, sent to the stage server with its won test's keys; the host
    // asks for the names. Called from inside the editor's own handler.
    std::function<void(const std::string& key)> publish;
    EditHistory* history = nullptr;
};

class EditorMode {
public:
    static constexpr double GUIDEWIDTH = 3;
    static constexpr uint32_t GUIDECOLOUR = 0xCC0000FF;
    static constexpr double ZOOMOUT = 0.9, ZOOMIN = 1.1;
    static constexpr double MAXBLOCKCELLS = 8;

    // Switches `engine` into editor mode; call between its init and its build, so every
    // piece it adds gets its handles. `background` is the box behind the stage whose presses
    // place pieces.
    EditorMode(HalvosEngine& engine, Node& background, EditorHost host);
    ~EditorMode();
    EditorMode(const EditorMode&) = delete;
    EditorMode& operator=(const EditorMode&) = delete;

    HalvosEngine& engine;
    std::unique_ptr<Layer> guideLayer, edwinLayer;
    std::unique_ptr<Shape> guides;
    std::unique_ptr<EditorWindow> edwin;

    // A press on the background: places a piece of the palette's type on the cell under the
    // pointer.
    void editorMouseDown(PointerEvent& e);
    // The wheel: above 0 zooms out by ZOOMOUT, else in by ZOOMIN, never past 1.
    void editorWheel(double delta);
    // The stage text of the engine's pieces, saved under the stage key; also on the console
    // when `log`.
    void editorExport(bool log = false);
    // Stops everything the editor listens to (the engine's destroy needs no more of it).
    void destroyEditor();
    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y): the stage as it stood a change before, or after.
    void undo();
    void redo();

    // The handles a piece got, for the tools and the tests: its handle of that name, or none.
    Clip* handleOf(const Node& piece, std::string_view name) const;

private:
    struct Handles;
    void pieceAdded(Clip& piece);
    void frame();
    void released(PointerEvent& e);
    void removeHandles(Handles& h);
    Point pointerIn(const Node& space) const;
    void paletteItemPressed(Clip& item);
    void drawGuides();
    void keyed(KeyEvent& e);
    void keyUp(const KeyEvent& e);
    bool control_ = false, shift_ = false;

    Platform& platform_;
    EditorHost host_;
    // On a touch screen one finger is the pointer and a pinch the wheel.
    std::unique_ptr<TouchPointer> touch_;
    std::vector<std::unique_ptr<Handles>> handles_;
    // The palette follows the pointer while dragged, kept this far from it.
    bool dragging_ = false;
    Point dragOffset_;
    std::vector<Connection> connections_;
};

}  // namespace halvo
