/*
 * Lays editing tools over a running stage and turns pointer, wheel and key events into calls on
 * the engine. Each piece the engine announces gets a record with its handles. A press on a move or
 * scale handle sets a flag on the piece, frame() follows the pointer while the flag stands, and
 * released() settles the change. A release first saves the stage text to the host and the history,
 * from which undo and redo ask the host for a rebuilt stage. The editor must be listening before
 * the engine builds, since pieces added earlier get no handles.
 */
#include "editor/editor_mode.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_library.h"
#include "assets/authored_layout.h"
#include "assets/placed_children.h"
#include "platform/node.h"
#include "platform/platform.h"
#include "platform/touch_pointer.h"
#include "sim/enemy.h"
#include "sim/engine.h"
#include "sim/player.h"
#include "sim/player_control.h"
#include "world/stage_text.h"

namespace halvo {

namespace {

constexpr double CELL = BLOCKSIZE;
// The palette's place in its layer when the editor opens.
constexpr double PALETTEX = 0, PALETTEY = 200;
// The fine grid and the guides: the seam and the outer edges, and the two lines beyond which
// the robot makes its half slide.
constexpr double FINEWIDTH = 0.1, FINEALPHA = 0.25;
constexpr double GRIDREACH = 520, LINEREACH = 530, SLIDELINEX = 280;
constexpr int SHIFT = 16;  // the key code of either Shift key

}  // namespace

// The parts are made first, because part() searches that list. An entry the layout lacks stays
// null, and the code that uses it checks for that.
EditorWindow::EditorWindow() : Clip(AssetLibrary::timeline("EditorWindow")) {
    for (const AuthoredChild& c : authoredChildren("EditorWindow")) parts.push_back(placedClip(*this, "EditorWindow", c.name));
    selector = part("selector");
    topBar = part("topBar");
    btnRestart = part("btnRestart");
    btnPlay = part("btnPlay");
    btnTrace = part("btnTrace");
    btnTest = part("btnTest");
    btnPublish = part("btnPublish");
    btnUndo = part("btnUndo");
    btnRedo = part("btnRedo");
    // The selector marks a choice; presses go to the item under it.
    if (selector) selector->mouseEnabled = false;
    for (const auto& p : parts) {
        if (p->name.starts_with("add") || p->name.starts_with("btn")) p->buttonMode = true;
    }
    struct Caption {
        Clip* button;
        const char* text;
    };
    constexpr double CAPTIONBELOW = 19, CAPTIONSIZE = 10;
    for (Caption c : {Caption{part("btnUndo"), "undo"}, {part("btnRedo"), "redo"}, {btnRestart, "restart"},
                      {btnPlay, "original"}, {part("btnTest"), "test"}, {btnTrace, "save, show"},
                      {btnPublish, "publish"}}) {
        if (!c.button) continue;
        auto l = std::make_unique<Label>();
        l->text = c.text;
        l->size = CAPTIONSIZE;
        l->centred = true;
        l->rgba = 0x2A3440FF;
        l->x = c.button->x;
        // With these numbers the label's y is 14 units below the button's: 19 less half the size
        // of 10.
        l->y = c.button->y + CAPTIONBELOW - CAPTIONSIZE / 2;
        l->mouseEnabled = false;
        addChild(l.get());
        captions.push_back(std::move(l));
    }
}

Clip* EditorWindow::part(std::string_view name) const {
    for (const auto& p : parts) {
        if (p->name == name) return p.get();
    }
    return nullptr;
}

// The handles one piece got, and what its drag is doing.
struct EditorMode::Handles {
    // A plain pointer: the record does not own the piece. Once live is false the loops skip the
    // record, so its pointers are not followed again.
    Clip* piece = nullptr;
    BuildingBlock* block = nullptr;  // when the piece is a block
    Gate* gate = nullptr;            // when it is the gate
    std::unique_ptr<Clip> mark, move, scale, remove;
    std::vector<Connection> presses;
    bool live = true;
};

// Connects the editor to the events first, then adds the guide layer and after it the palette's
// layer. Both are children of the engine and so take its zoom, which editorWheel cancels for the
// palette.
EditorMode::EditorMode(HalvosEngine& e, Node& background, EditorHost host)
    : engine(e), platform_(e.platform), host_(std::move(host)) {
    PointerInput& pointer = platform_.root.pointer;
    // The save is the first handler of every release: it runs before the pieces' own.
    connections_.push_back(pointer.onPress(background, [this](PointerEvent& ev) { editorMouseDown(ev); }));
    connections_.push_back(pointer.released.connect([this](PointerEvent& ev) { released(ev); }));
    connections_.push_back(pointer.wheel.connect([this](double delta) { editorWheel(delta); }));
    // The pointer is read in edwinLayer's space, so the palette keeps the same point under it at
    // any zoom.
    connections_.push_back(pointer.moved.connect([this](PointerEvent& ev) {
        if (dragging_) {
            Point p = edwinLayer->globalToLocal(ev.global);
            edwin->x = p.x + dragOffset_.x;
            edwin->y = p.y + dragOffset_.y;
        }
    }));
    connections_.push_back(engine.pieceAdded.connect([this](Clip& piece) { pieceAdded(piece); }));
    // Before the engine's own loop, as the pieces' handlers would be.
    connections_.push_back(platform_.root.frameTick.connect([this] { frame(); }));
    touch_ = std::make_unique<TouchPointer>(platform_.root);
    connections_.push_back(platform_.root.keyDown.connect([this](KeyEvent& ev) { keyed(ev); }));
    connections_.push_back(platform_.root.keyUp.connect([this](KeyEvent& ev) { keyUp(ev); }));

    guideLayer = std::make_unique<Layer>();
    guideLayer->name = "guideLayer";
    // The guides are a help to the eye: a press on one places as on the background. (The
    // seam's line is three units wide, and a monster may be placed half a unit above it.)
    guideLayer->mouseEnabled = guideLayer->mouseChildren = false;
    guides = std::make_unique<Shape>();
    guideLayer->addChild(guides.get());
    drawGuides();
    engine.addChild(guideLayer.get());
    if (engine.control) engine.control->visible = false;
    // The robot is drawn over the background: a press on it places nothing.
    if (engine.player) engine.player->mouseEnabled = true;

    edwinLayer = std::make_unique<Layer>();
    edwinLayer->name = "edwinLayer";
    engine.addChild(edwinLayer.get());
    edwin = std::make_unique<EditorWindow>();
    edwin->engine = &engine;
    edwin->x = PALETTEX;
    edwin->y = PALETTEY;
    edwinLayer->addChild(edwin.get());
    for (const auto& p : edwin->parts) {
        if (!p->name.starts_with("add")) continue;
        Clip* item = p.get();
        connections_.push_back(pointer.onPress(*item, [this, item](PointerEvent&) { paletteItemPressed(*item); }));
    }
    if (edwin->topBar) {
        connections_.push_back(pointer.onPress(*edwin->topBar, [this](PointerEvent& ev) {
            Point p = edwinLayer->globalToLocal(ev.global);
            dragging_ = true;
            // The offset is the palette's place less the pointer's: a palette at 0, 200 pressed at
            // 60, 210 gives -60, -10, which the move handler adds back.
            dragOffset_ = {edwin->x - p.x, edwin->y - p.y};
        }));
    }
    auto rerun = [this](bool editor) {
        // The host drops this editor inside the call: nothing of it is touched afterwards.
        auto run = host_.runStage;
        // The callback and the key are copied to the stack because the call may destroy the
        // editor, and host_ with it, while the function is still running.
        std::string key = engine.stageNum;
        if (run) run(key, editor);
    };
    // These two act on the press itself, ahead of its release, so no save runs on the way.
    if (edwin->btnRestart) connections_.push_back(pointer.onPress(*edwin->btnRestart, [rerun](PointerEvent&) { rerun(true); }));
    if (edwin->btnPlay) connections_.push_back(pointer.onPress(*edwin->btnPlay, [rerun](PointerEvent&) { rerun(false); }));
    if (edwin->btnTrace) connections_.push_back(pointer.onPress(*edwin->btnTrace, [this](PointerEvent&) { editorExport(true); }));
    // Undo, redo and the test play act on the click (press and release on the button), so
    // the release that ends the press is handled before the engine is replaced.
    if (edwin->btnUndo) connections_.push_back(pointer.onClick(*edwin->btnUndo, [this](PointerEvent&) { undo(); }));
    if (edwin->btnRedo) connections_.push_back(pointer.onClick(*edwin->btnRedo, [this](PointerEvent&) { redo(); }));
    if (edwin->btnTest) {
        connections_.push_back(pointer.onClick(*edwin->btnTest, [this](PointerEvent&) {
            auto test = host_.testPlay;
            // The text is written from the pieces as they stand at the click, and held in a local
            // because the host may replace the engine during the call.
            std::string key = engine.stageNum, text = writeStageText(engine.describe());
            if (test) test(key, text);
        }));
    }
    if (edwin->btnPublish) {
        connections_.push_back(pointer.onClick(*edwin->btnPublish, [this](PointerEvent&) {
            auto publish = host_.publish;
            std::string key = engine.stageNum;
            if (publish) publish(key);
        }));
    }
}

void EditHistory::saved(const std::string& text) {
    // A release that changed nothing brings the same text again. Returning here keeps it from
    // adding a step and from clearing redone.
    if (text == current) return;
    // The first text saved has nothing before it, so it makes no step. Saving A, B and C leaves A
    // and B in undone with C current; one undo then makes B current and puts C in redone.
    if (!current.empty()) {
        undone.push_back(current);
        if (undone.size() > MAXSTEPS) undone.erase(undone.begin());
    }
    // The undone texts led on from a state that this change has replaced, so they can no longer be
    // redone.
    redone.clear();
    current = text;
}

EditorMode::~EditorMode() { destroyEditor(); }

void EditorMode::keyed(KeyEvent& e) {
    // The modifiers are tracked from their own key events, and updated before the letter is looked
    // at. Shift turns Z from undo into redo.
    if (e.keyCode == keycode::CONTROL) control_ = true;
    if (e.keyCode == SHIFT) shift_ = true;
    if (!control_) return;
    if (e.keyCode == 'Z' && !shift_) undo();
    else if (e.keyCode == 'Y' || (e.keyCode == 'Z' && shift_)) redo();
}

void EditorMode::keyUp(const KeyEvent& e) {
    if (e.keyCode == keycode::CONTROL) control_ = false;
    if (e.keyCode == SHIFT) shift_ = false;
}

void EditorMode::undo() {
    EditHistory* h = host_.history;
    // All conditions are tested before the lists change: without a rebuild the history would move
    // while the stage stayed as it was.
    if (!h || h->undone.empty() || !host_.rebuild) return;
    h->redone.push_back(h->current);
    // Making the older text current matters for the next save: if the rebuilt stage writes that
    // same text, saved() sees no change and redone survives.
    h->current = h->undone.back();
    h->undone.pop_back();
    // The host drops this editor inside the call.
    auto rebuild = host_.rebuild;
    rebuild(engine.stageNum, h->current);
}

void EditorMode::redo() {
    EditHistory* h = host_.history;
    if (!h || h->redone.empty() || !host_.rebuild) return;
    // Undo and redo each move one text between the lists, so their total stays the same and the
    // step limit kept by saved() holds without a check here.
    h->undone.push_back(h->current);
    h->current = h->redone.back();
    h->redone.pop_back();
    auto rebuild = host_.rebuild;
    rebuild(engine.stageNum, h->current);
}

void EditorMode::destroyEditor() {
    // Only the listening ends here; the guides, the palette and the handle clips last until the
    // members are destroyed. A second run, as when the destructor follows an explicit call, finds
    // empty lists.
    touch_.reset();
    connections_.clear();
    for (auto& h : handles_) h->presses.clear();
}

void EditorMode::drawGuides() {
    Shape& g = *guides;
    for (double y : {0.0, -GRIDREACH, GRIDREACH}) g.addLine(-LINEREACH, y, LINEREACH, y, GUIDECOLOUR, GUIDEWIDTH);
    for (double x : {-SLIDELINEX, SLIDELINEX}) g.addLine(x, -GRIDREACH, x, GRIDREACH, GUIDECOLOUR, GUIDEWIDTH);
    // The lowest byte of the colour is its alpha: 0.25 x 255 = 63.75 rounds to 64, hex 40, so
    // 0xCC0000FF becomes 0xCC000040.
    uint32_t fine = (GUIDECOLOUR & 0xFFFFFF00u) | static_cast<uint32_t>(std::lround(FINEALPHA * 255));
    for (double v = -GRIDREACH; v <= GRIDREACH; v += CELL) {
        g.addLine(v, -LINEREACH, v, LINEREACH, fine, FINEWIDTH);
        g.addLine(-LINEREACH, v, LINEREACH, v, fine, FINEWIDTH);
    }
}

Point EditorMode::pointerIn(const Node& space) const { return platform_.root.pointer.positionIn(space); }

void EditorMode::paletteItemPressed(Clip& item) {
    if (edwin->selector) {
        edwin->selector->x = item.x;
        edwin->selector->y = item.y;
    }
    // Cuts off the add prefix, so an item named addRedKey gives RedKey, the word editorMouseDown
    // compares with. The constructor connects only items that have the prefix.
    edwin->type = item.name.substr(3);
    platform_.log(edwin->type);
}

void EditorMode::editorMouseDown(PointerEvent& e) {
    // Only a press on the background itself places: anything drawn over it takes its own.
    if (e.target != e.currentTarget) return;
    // Every stage stays within the bounds a stage text may hold.
    std::size_t pieces = engine.blocks.size() + engine.tubeBlocks.size() + engine.doors.size() +
                         engine.lavas.size() + engine.wires.size() + engine.batts.size() +
                         engine.switches.size() + engine.bouncies.size() + engine.tazers.size() +
                         engine.keys.size() + engine.enemies.size();
    const std::string& type = edwin->type;
    // The limits are tested before the piece is added, so a count equal to its limit already
    // refuses. Monsters and tube blocks have limits of their own besides the total.
    if (pieces >= MAXSTAGEPIECES || (type == "Monster" && engine.enemies.size() >= MAXMONSTERS) ||
        (type == "Tube" && engine.tubeBlocks.size() >= MAXTUBEBLOCKS)) {
        platform_.log("the stage holds as many pieces as a stage may");
        return;
    }
    Point p = engine.globalToLocal(e.global);
    // Rounds down rather than towards zero: half a cell left of the origin is -0.5 and gives
    // column -1, where a plain cast would give 0. The same keeps presses just above the seam in
    // row -1.
    double col = std::floor(p.x / CELL), row = std::floor(p.y / CELL);
    bool reevaluate = true;
    // Monster is the one type that keeps the exact point instead of a cell. Its x is made relative
    // to the layer of the half it lands in: with that layer at 40, a press at 100 becomes 60.
    if (type == "Wire") engine.addWire(col, row);
    else if (type == "BouncyBlock") engine.addBouncyBlock(col, row);
    else if (type == "Monster") engine.addEnemy(p.x - (p.y < 0 ? engine.blockLayerTop : engine.blockLayerBottom)->x, p.y);
    else if (type == "Battery") engine.addBatt(col, row);
    else if (type == "Tazer") engine.addTazer(col, row);
    else if (type == "Switch") engine.addSwitch(col, row);
    else if (type == "Lava") engine.addBlock(col, row, 1, 1, false, 0, true);
    else if (type == "RedKey" || type == "BlueKey" || type == "GreenKey") {
        engine.addKey(col, row, type == "RedKey" ? BuildingBlock::DOORKEYRED : type == "BlueKey" ? BuildingBlock::DOORKEYBLUE : BuildingBlock::DOORKEYGREEN);
        reevaluate = false;
    } else if (type == "Tube") engine.addBlock(col, row, 1, 1, true);
    else if (type == "ElecDoor") engine.addBlock(col, row, 1, 1, false, BuildingBlock::DOORELEC);
    else if (type == "RedDoor") engine.addBlock(col, row, 1, 1, false, BuildingBlock::DOORKEYRED);
    else if (type == "BlueDoor") engine.addBlock(col, row, 1, 1, false, BuildingBlock::DOORKEYBLUE);
    else if (type == "GreenDoor") engine.addBlock(col, row, 1, 1, false, BuildingBlock::DOORKEYGREEN);
    else if (type == "Block") engine.addBlock(col, row, 1, 1);
    else return;
    // Reached after every placed type but the keys; an unknown type has returned before it.
    if (reevaluate) engine.checkShiftChange();
}

void EditorMode::editorWheel(double delta) {
    // From 1, one step out gives 0.9 and one step back in gives 0.99; the next would be 1.089 and
    // is held at 1. The palette's layer takes the inverse, about 1.11 at 0.9, so the palette keeps
    // its size while the stage shrinks.
    double s = engine.scaleX * (delta > 0 ? ZOOMOUT : ZOOMIN);
    s = std::min(s, 1.0);
    engine.scaleX = engine.scaleY = s;
    edwinLayer->scaleX = edwinLayer->scaleY = 1 / s;
}

void EditorMode::editorExport(bool log) {
    std::string text = writeStageText(engine.describe());
    // The host is handed the text on every call, changed or not; only the history compares it with
    // the last one.
    if (host_.save) host_.save(engine.stageNum, text);
    if (host_.history) host_.history->saved(text);
    if (log) platform_.log(text);
}

void EditorMode::released(PointerEvent& e) {
    // The save comes before the loop, so it describes dragged pieces as frame() last left them,
    // not as they are re-made below.
    editorExport();
    // The pieces' own release handling, in the order they were made; a block re-made here
    // comes after and does not see this release.
    std::size_t count = handles_.size();
    // Goes by index because addBlock can append a record through pieceAdded and so move the
    // vector's storage. The records are separate heap objects, so h stays valid across that.
    for (std::size_t i = 0; i < count; ++i) {
        Handles& h = *handles_[i];
        if (!h.live) continue;
        if (BuildingBlock* b = h.block; b && (b->moving || b->scaling)) {
            // The block's x is relative to its layer, while addBlock takes columns in the stage's
            // space, as editorMouseDown passes them. The offset makes up the difference and is
            // read while the block is still in place.
            double offset = layerOffset(*b);
            // The old record is retired first, then the block is taken out and a new one made with
            // the final place and size, with a new record of handles. The old block is still read
            // for this, so the object has to outlast removeBlock.
            removeHandles(h);
            engine.removeBlock(b);
            b->moving = b->scaling = false;
            engine.addBlock((b->x + offset) / CELL, b->y / CELL, b->scaleX, b->scaleY, b->tube, b->door, b->lava);
        } else if (Gate* g = h.gate; g && g->moving) {
            // The gate stays the same object: frame() has already put it on its cell, and the
            // engine is only told of it.
            g->moving = false;
            engine.gateMoved();
        }
    }
    if (dragging_ && edwin->topBar && e.target == edwin->topBar) dragging_ = false;
}

// Asks for the pointer's place each frame instead of waiting for move events, so a drag stays
// right when the stage moves under a still pointer.
void EditorMode::frame() {
    for (auto& hp : handles_) {
        Handles& h = *hp;
        if (!h.live) continue;
        if (BuildingBlock* b = h.block) {
            Point p = b->parent() ? pointerIn(*b->parent()) : Point{};
            bool changed = false;
            if (b->scaling) {
                // The top left corner stays and the size is rounded up to take in the pointer's
                // cell: 2.3 cells away makes 3. A pointer left of or above the corner leaves that
                // side as it was, so a size never falls to 0.
                double dx = p.x - b->x, dy = p.y - b->y;
                if (dx > 0) b->scaleX = std::ceil(dx / CELL);
                if (dy > 0) b->scaleY = std::ceil(dy / CELL);
                changed = true;
            }
            if (b->moving) {
                // The bottom right corner stays where it was at the press while the other follows
                // the pointer's cell: with the corner at 5 cells and the pointer in column 2, x
                // becomes 2 cells and the width 3. A pointer at or past the corner changes nothing
                // on that axis.
                double cx = CELL * std::floor(p.x / CELL), cy = CELL * std::floor(p.y / CELL);
                if (b->bottomCorner.x > cx) {
                    b->scaleX = std::ceil((b->bottomCorner.x - cx) / CELL);
                    b->x = cx;
                }
                if (b->bottomCorner.y > cy) {
                    b->scaleY = std::ceil((b->bottomCorner.y - cy) / CELL);
                    b->y = cy;
                }
                changed = true;
            }
            // A drag makes a block at most this big; a bigger block the stage came with keeps
            // its size (clamping it here cut every large block of a stage opened in the editor).
            if (changed) {
                b->scaleX = std::min(b->scaleX, MAXBLOCKCELLS);
                b->scaleY = std::min(b->scaleY, MAXBLOCKCELLS);
                // Called on each frame of a drag, even when the pointer has stayed in the same
                // cell.
                engine.solidsChanged();
            }
            for (Clip* c : {h.move.get(), h.scale.get()}) {
                // Dividing by the block's scale cancels it, so a handle is drawn at twice its own
                // size on any block: at a width of 4 it gets 0.5, and 4 x 0.5 = 2.
                if (c) c->scaleX = 2 / b->scaleX, c->scaleY = 2 / b->scaleY;
            }
            // The remove handle takes the two factors crosswise, as in pieceAdded: on a block 4
            // wide and 1 high its scaleX is 2 and its scaleY 0.5. A change to one place belongs in
            // the other too.
            if (h.remove) h.remove->scaleX = 2 / b->scaleY, h.remove->scaleY = 2 / b->scaleX;
        } else if (Gate* g = h.gate) {
            if (g->moving && g->parent()) {
                Point p = pointerIn(*g->parent());
                // The gate is not resized by a drag, so its origin just goes to the corner of the
                // pointer's cell.
                g->x = CELL * std::floor(p.x / CELL);
                g->y = CELL * std::floor(p.y / CELL);
            }
            if (h.move) h.move->scaleX = 2 / g->scaleX, h.move->scaleY = 2 / g->scaleY;
        }
    }
}

void EditorMode::removeHandles(Handles& h) {
    // The record stays in handles_ and is only marked: released() goes through the list by index,
    // and the press handlers hold references to records.
    h.live = false;
    h.presses.clear();
}

Clip* EditorMode::handleOf(const Node& piece, std::string_view name) const {
    for (const auto& h : handles_) {
        // Retired records are passed over, so a piece whose handles were removed yields none.
        if (h->piece != &piece || !h->live) continue;
        for (Clip* c : {h->mark.get(), h->move.get(), h->scale.get(), h->remove.get()}) {
            if (c && c->name == name) return c;
        }
    }
    return nullptr;
}

void EditorMode::pieceAdded(Clip& piece) {
    auto h = std::make_unique<Handles>();
    // Refers to the heap object, so it stays valid in the handlers below after h is moved into
    // handles_ and while that list grows.
    Handles& r = *h;
    r.piece = &piece;
    PointerInput& pointer = platform_.root.pointer;
    const std::string& cls = piece.className();
    // Takes the named clip from the layout of the piece's own class and makes it visible, so each
    // name asked for below must exist in that layout.
    auto make = [&](const char* name) {
        auto c = placedClip(piece, cls, name);
        c->visible = true;
        return c;
    };
    // The class name decides which handles a piece gets, and the static casts below rest on it: a
    // class that reports one of these two names must be that type.
    if (cls == "BuildingBlock") {
        auto* b = static_cast<BuildingBlock*>(&piece);
        r.block = b;
        r.mark = make("xMark");
        r.mark->mouseEnabled = false;
        r.move = make("modMove");
        r.scale = make("modScale");
        r.remove = make("modRemove");
        r.presses.push_back(pointer.onPress(*r.move, [b](PointerEvent&) {
            b->moving = true;
            // Fixes the corner opposite the handle for the whole drag; frame() measures the new
            // size against it.
            b->bottomCorner = {b->x + CELL * b->scaleX, b->y + CELL * b->scaleY};
        }));
        r.presses.push_back(pointer.onPress(*r.scale, [b](PointerEvent&) { b->scaling = true; }));
        r.presses.push_back(pointer.onPress(*r.remove, [this, &r, b](PointerEvent&) {
            removeHandles(r);
            engine.removeBlock(b);
        }));
    } else if (cls == "Gate") {
        auto* g = static_cast<Gate*>(&piece);
        r.gate = g;
        r.move = make("modMove");
        r.presses.push_back(pointer.onPress(*r.move, [g](PointerEvent&) { g->moving = true; }));
    } else {
        r.remove = make("modRemove");
        // Set once here, since frame() rescales handles for blocks and the gate only.
        if (cls != "Enemy") r.remove->scaleX = 2 / piece.scaleY, r.remove->scaleY = 2 / piece.scaleX;
        Clip* p = &piece;
        r.presses.push_back(pointer.onPress(*r.remove, [this, &r, p](PointerEvent&) {
            auto* c = dynamic_cast<Carriable*>(p);
            // A piece that someone carries keeps its handle, live for when it is put down.
            if (c && c->carried) return;
            removeHandles(r);
            // The first two tests are for pieces that cannot be carried and get null for a
            // carriable one; the next four are for the carriable kinds. An enemy matches none of
            // these and is caught by the last test, which looks at p itself.
            if (auto* s = pieceAs<Switch>(c ? nullptr : dynamic_cast<Piece*>(p))) engine.removeSwitch(s);
            else if (auto* w = pieceAs<Wire>(c ? nullptr : dynamic_cast<Piece*>(p))) engine.removeWire(w);
            else if (auto* bt = pieceAs<Battery>(c)) engine.removeBatt(bt);
            else if (auto* bb = pieceAs<BouncyBlock>(c)) engine.removeBouncyBlock(bb);
            else if (auto* k = pieceAs<Key>(c)) engine.removeKey(k);
            else if (auto* t = pieceAs<Tazer>(c)) engine.removeTazer(t);
            else if (auto* m = dynamic_cast<Enemy*>(p)) engine.removeEnemy(m);
        }));
    }
    handles_.push_back(std::move(h));
}

}  // namespace halvo
