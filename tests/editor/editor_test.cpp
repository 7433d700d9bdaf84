// The editor as a user meets it: a stage opened from the select screen with the editor box
// ticked, changed with the mouse through the real hit test, and saved at every release.

#include "editor/editor_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "audio/sound_control.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/catalogue.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"
#include "sim/enemy.h"
#include "sim/key_script.h"
#include "sim/engine.h"
#include "sim/player_control.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

// The game in a window of the canvas's size (window pixels are canvas units), its stores in a
// directory of its own, with stage 1 opened in the editor.
struct Editor : ::testing::Test {
    fs::path dir;
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    HalvosMain* main = nullptr;

    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "halvo-editor-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        p.dataDir = dir.string();
        start();
        open(1);
    }
    void TearDown() override {
        wrapper.reset();
        p.releaseDeferred();
        fs::remove_all(dir);
    }
    void start() {
        wrapper.reset();
        p.releaseDeferred();
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(1024, 912);
        main = wrapper->main.get();
    }
    // Ticks the editor box (once) and presses the stage's box, as a user does.
    void open(int stage) {
        StageSelect& s = *main->stageSelect;
        if (!s.check_editor->selected) click(*s.check_editor);
        click(*s.boxes[stage - 1]);
        ASSERT_NE(main->editorMode, nullptr);
    }
    void down(Point at) {
        p.root.dispatchPointerDown(at.x, at.y);
        p.releaseDeferred();
    }
    void up(Point at) {
        p.root.dispatchPointerUp(at.x, at.y);
        p.releaseDeferred();
    }
    void click(Point at) { down(at), up(at); }
    // The middle of a node's art, in window pixels.
    Point middle(const Node& n) {
        Rect art = n.contentBounds();
        return n.localToGlobal({art.x + art.width / 2, art.y + art.height / 2});
    }
    void click(const Node& n) { click(middle(n)); }
    EditorMode& editor() { return *main->editorMode; }
    HalvosEngine& engine() { return *main->engine; }
    // A canvas point over the engine point (x, y).
    Point canvas(double x, double y) { return engine().localToGlobal({x, y}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) p.runFrame();
    }
    std::string slot(int n) {
        return slots::text(slots::field(LocalStore::open(p.dataDir, STAGESTORE)->data, "stages"), n);
    }
    std::string userXml(int n) {
        auto data = LocalStore::open(p.dataDir, USERSTAGESTORE)->data;
        auto& rec = slots::field(data, "stages")[slots::key(n)];
        return rec.is_object() && rec.contains("xml") ? rec["xml"].get<std::string>() : "";
    }
    std::string text() { return writeStageText(engine().describe()); }
    // An engine point with nothing over the background: far up in the top half's sky.
    static constexpr double FREEX = -500, FREEY = -470;
};

TEST_F(Editor, OpeningAStageShowsTheEditorAndSavesTheStageAtTheReleaseOfItsBox) {
    HalvosEngine& e = engine();
    EXPECT_TRUE(e.editor);
    EXPECT_FALSE(e.control->visible);
    // The guides over the controller, the palette over the guides, at (0, 200).
    int guide = e.childIndex(editor().guideLayer.get()), palette = e.childIndex(editor().edwinLayer.get());
    EXPECT_GT(guide, e.childIndex(e.control.get()));
    EXPECT_GT(palette, guide);
    EXPECT_EQ(editor().edwin->x, 0);
    EXPECT_EQ(editor().edwin->y, 200);
    EXPECT_EQ(editor().edwin->type, "Block");
    EXPECT_EQ(slot(1), text());
    EXPECT_EQ(userXml(1), text());
    // Every block got its handles, shown.
    ASSERT_FALSE(e.blocks.empty());
    for (const char* h : {"xMark", "modMove", "modScale", "modRemove"}) {
        Clip* c = editor().handleOf(*e.blocks[0], h);
        ASSERT_NE(c, nullptr) << h;
        EXPECT_TRUE(c->visible) << h;
    }
    EXPECT_NE(editor().handleOf(*e.gate, "modMove"), nullptr);
}

// A drag makes a block at most eight cells, but a bigger block the stage came with keeps its
// size however long the editor runs and however often it saves.
TEST_F(Editor, BlocksBiggerThanADragMakesKeepTheirSize) {
    const std::string opened = text();
    ASSERT_NE(opened.find("sy=\"13\""), std::string::npos) << "stage 1 has blocks 13 cells high";
    frames(10);
    // The save every release makes.
    editor().editorExport();
    EXPECT_EQ(text(), opened);
    EXPECT_EQ(slot(1), opened);
}

TEST_F(Editor, APressOnTheBackgroundPlacesThePaletteTypeOnTheCellUnderThePointer) {
    HalvosEngine& e = engine();
    std::size_t blocks = e.blocks.size();
    click(canvas(FREEX, FREEY));  // nothing chosen yet: a plain block
    ASSERT_EQ(e.blocks.size(), blocks + 1);
    EXPECT_EQ(e.blocks.back()->x, -520);
    EXPECT_EQ(e.blocks.back()->y, -480);
    EXPECT_EQ(e.blocks.back()->scaleX, 1);
    // The release saved it.
    EXPECT_NE(slot(1).find("<b x=\"-13\" y=\"-12\" sx=\"1\" sy=\"1\" />"), std::string::npos);

    struct Case {
        const char* item;
        std::function<std::size_t()> count;
    };
    Case cases[] = {
        {"addWire", [&] { return e.wires.size(); }},       {"addTube", [&] { return e.tubeBlocks.size(); }},
        {"addRedDoor", [&] { return e.doors.size(); }},    {"addLava", [&] { return e.lavas.size(); }},
        {"addBattery", [&] { return e.batts.size(); }},    {"addSwitch", [&] { return e.switches.size(); }},
        {"addBouncyBlock", [&] { return e.bouncies.size(); }}, {"addTazer", [&] { return e.tazers.size(); }},
        {"addGreenKey", [&] { return e.keys.size(); }},    {"addMonster", [&] { return e.enemies.size(); }},
    };
    double x = FREEX + 40;
    for (const Case& c : cases) {
        click(*editor().edwin->part(c.item));
        EXPECT_EQ(editor().edwin->type, std::string(c.item).substr(3));
        std::size_t before = c.count();
        click(canvas(x, FREEY));
        EXPECT_EQ(c.count(), before + 1) << c.item;
        x += 40;
    }
    EXPECT_EQ(e.keys.back()->type, 4);
    EXPECT_EQ(e.doors.back()->door, 2);
    // A press on the palette or on a piece places nothing.
    std::size_t monsters = e.enemies.size();
    click(*editor().edwin);
    click(middle(*e.blocks.back()));
    EXPECT_EQ(e.enemies.size(), monsters);
    // The saved text builds into the same pieces.
    StageDescription saved;
    std::string error;
    ASSERT_TRUE(readStageText(slot(1), saved, error)) << error;
    EXPECT_EQ(saved, e.describe());
}

TEST_F(Editor, AMonsterPlacedHalfAUnitAboveTheSeamLandsInTheBottomHalf) {
    HalvosEngine& e = engine();
    click(*editor().edwin->part("addMonster"));
    e.blockLayerTop->x = 80;  // the top half slid two cells right
    // Stage 1 has open sky over the seam here. The pointer is on the seam's guide line.
    click(canvas(100, -0.5));
    ASSERT_FALSE(e.enemies.empty());
    EXPECT_EQ(e.enemies.back()->starty, 0);
    EXPECT_EQ(e.enemies.back()->startx, 20);  // relative to the top half's offset
}

TEST_F(Editor, TheWheelZoomsOutWithoutLimitAndInUpToOne) {
    HalvosEngine& e = engine();
    for (int i = 0; i < 3; ++i) p.root.pointer.turnWheel(1);
    EXPECT_NEAR(e.scaleX, 0.729, 1e-12);
    EXPECT_EQ(e.scaleY, e.scaleX);
    EXPECT_NEAR(editor().edwinLayer->scaleX, 1 / 0.729, 1e-12);
    for (int i = 0; i < 5; ++i) p.root.pointer.turnWheel(-1);
    EXPECT_EQ(e.scaleX, 1);
    p.root.pointer.turnWheel(0);  // 0 zooms in, held at 1
    EXPECT_EQ(e.scaleX, 1);
}

TEST_F(Editor, DraggingTheMoveHandleRemakesTheBlockAtTheRelease) {
    HalvosEngine& e = engine();
    click(canvas(FREEX, FREEY));  // a block at (-520, -480), one cell
    BuildingBlock* b = e.blocks.back().get();
    std::size_t count = e.blocks.size();
    down(middle(*editor().handleOf(*b, "modMove")));
    // Two cells up and left of its corner: it grows to 3 x 3, its bottom-right corner kept.
    p.root.dispatchPointerMove(canvas(-595, -555).x, canvas(-595, -555).y);
    frames(1);
    EXPECT_EQ(b->scaleX, 3);
    EXPECT_EQ(b->scaleY, 3);
    EXPECT_EQ(b->x, -600);
    up(canvas(-595, -555));
    // The save came first: the block at its new size, still at its place in the list.
    std::string saved = slot(1);
    ASSERT_EQ(e.blocks.size(), count);
    EXPECT_NE(e.blocks.back().get(), b);  // re-made, last in its list
    EXPECT_EQ(e.blocks.back()->scaleX, 3);
    EXPECT_EQ(e.blocks.back()->x, -600);
    EXPECT_NE(saved.find("<b x=\"-15\" y=\"-14\" sx=\"3\" sy=\"3\" />"), std::string::npos) << saved;
    // A scale past 8 cells stays at 8.
    BuildingBlock* c = e.blocks.back().get();
    down(middle(*editor().handleOf(*c, "modScale")));
    p.root.dispatchPointerMove(canvas(0, -100).x, canvas(0, -100).y);
    frames(1);
    EXPECT_EQ(c->scaleX, 8);
    up(canvas(0, -100));
}

TEST_F(Editor, RemoveHandlesTakeThePieceOutAndTheGateMovesToItsNewHalfAtTheRelease) {
    HalvosEngine& e = engine();
    click(*editor().edwin->part("addWire"));
    click(canvas(FREEX, FREEY));
    ASSERT_FALSE(e.wires.empty());
    Wire* w = e.wires.back().get();
    std::size_t wires = e.wires.size();
    click(middle(*editor().handleOf(*w, "modRemove")));
    EXPECT_EQ(e.wires.size(), wires - 1);
    EXPECT_EQ(slot(1).find("<b x=\"-13\" y=\"-12\" />"), std::string::npos);

    Node* oldLayer = e.gate->parent();
    Layer* other = oldLayer == e.blockLayerTop.get() ? e.blockLayerBottom.get() : e.blockLayerTop.get();
    double y = other == e.blockLayerTop.get() ? -200 : 200;
    down(middle(*editor().handleOf(*e.gate, "modMove")));
    p.root.dispatchPointerMove(canvas(100, y).x, canvas(100, y).y);
    frames(1);
    EXPECT_EQ(e.gate->parent(), oldLayer);  // dragged within its old half's layer
    up(canvas(100, y));
    EXPECT_EQ(e.gate->parent(), other);
}

TEST_F(Editor, EditsSurviveReopeningAndRestartGoesBackToTheOriginal) {
    HalvosEngine* first = &engine();
    click(*editor().edwin->part("addWire"));
    click(canvas(FREEX, FREEY));
    std::size_t wires = first->wires.size();
    // Leave the stage and open it in the editor again: the saved text is what opens.
    KeyEvent back{keycode::BACKSPACE};
    p.root.dispatchKeyDown(back);
    p.releaseDeferred();
    open(1);
    EXPECT_EQ(engine().wires.size(), wires);
    EXPECT_NE(slot(1).find("<b x=\"-13\" y=\"-12\" />"), std::string::npos);
    // Restart builds the catalogue's text, in the editor, and its release saves that.
    click(*editor().edwin->btnRestart);
    ASSERT_NE(main->editorMode, nullptr);
    EXPECT_EQ(engine().wires.size(), wires - 1);
    EXPECT_EQ(slot(1), readCatalogue(CATALOGUETEXT).at(1));
    // Play plays it.
    click(*editor().edwin->btnPlay);
    EXPECT_EQ(main->editorMode, nullptr);
    EXPECT_FALSE(engine().editor);
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

struct EditorUndo : Editor {
    void key(int code, bool down) {
        KeyEvent k{code};
        if (down) p.root.dispatchKeyDown(k);
        else p.root.dispatchKeyUp(k);
        p.releaseDeferred();
    }
    void chord(std::initializer_list<int> codes) {
        for (int c : codes) key(c, true);
        for (int c : codes) key(c, false);
    }
};

TEST_F(EditorUndo, CtrlZUndoesAChangeAndCtrlYRedoesIt) {
    click(*editor().edwin->part("addWire"));
    std::size_t wires = engine().wires.size();
    click(canvas(FREEX, FREEY));
    click(canvas(FREEX + 40, FREEY));
    click(*editor().edwin);  // a release that changed nothing is no step
    p.root.pointer.turnWheel(1);
    ASSERT_EQ(engine().wires.size(), wires + 2);
    std::string two = slot(1);

    chord({keycode::CONTROL, 'Z'});
    EXPECT_EQ(engine().wires.size(), wires + 1);
    EXPECT_TRUE(engine().editor);
    // The palette's choice and the zoom are as they were; the stores hold the stage as it is.
    EXPECT_EQ(editor().edwin->type, "Wire");
    EXPECT_NEAR(engine().scaleX, 0.9, 1e-12);
    EXPECT_EQ(slot(1), text());
    chord({keycode::CONTROL, 'Z'});
    EXPECT_EQ(engine().wires.size(), wires);
    chord({keycode::CONTROL, 'Z'});  // nothing before the stage as it opened
    EXPECT_EQ(engine().wires.size(), wires);
    chord({keycode::CONTROL, 'Y'});
    chord({keycode::CONTROL, 16, 'Z'});
    EXPECT_EQ(engine().wires.size(), wires + 2);
    EXPECT_EQ(slot(1), two);
    // A new change after an undo drops what was undone.
    chord({keycode::CONTROL, 'Z'});
    click(canvas(FREEX + 80, FREEY));
    chord({keycode::CONTROL, 'Y'});
    EXPECT_EQ(engine().wires.size(), wires + 2);
    EXPECT_EQ(slot(1).find("<b x=\"-12\" y=\"-12\" />"), std::string::npos);
    // Restart starts afresh: nothing to undo.
    click(*editor().edwin->btnRestart);
    std::size_t restarted = engine().wires.size();
    chord({keycode::CONTROL, 'Z'});
    EXPECT_EQ(engine().wires.size(), restarted);
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

TEST_F(EditorUndo, TestPlayPlaysTheSavedStageAndComesBackToTheEditorAsItWas) {
    click(*editor().edwin->part("addTazer"));
    p.root.pointer.turnWheel(1);
    std::string saved = slot(1);
    click(*editor().edwin->btnTest);
    ASSERT_EQ(main->editorMode, nullptr);
    EXPECT_FALSE(engine().editor);
    EXPECT_EQ(text(), saved);
    // Giving up ends the test: the editor is back, on the same stage, as it was left.
    key(keycode::BACKSPACE, true);
    key(keycode::BACKSPACE, false);
    ASSERT_NE(main->editorMode, nullptr);
    EXPECT_EQ(editor().edwin->type, "Tazer");
    EXPECT_NEAR(engine().scaleX, 0.9, 1e-12);
    EXPECT_EQ(slot(1), saved);
    EXPECT_TRUE(main->stageSelect->visible == false);
}

TEST_F(EditorUndo, AWonTestPlayKeepsItsKeysWithTheStage) {
    std::string inputs;
    {
        std::ifstream in(std::string(HALVO_SOURCE_DIR) + "/data/stage01.inputs");
        inputs.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<Hold> holds;
    std::string error;
    ASSERT_TRUE(parseInputs(inputs, holds, error)) << error;
    click(*editor().edwin->btnTest);
    KeyScript script(holds);
    for (int f = 0; f < 2000 && !main->editorMode; ++f) {
        script.step(p.root);
        p.runFrame();
        p.releaseDeferred();
    }
    ASSERT_NE(main->editorMode, nullptr) << "the test play did not end";
    auto data = LocalStore::open(p.dataDir, USERSTAGESTORE)->data;
    auto& proof = slots::field(data, "stages")[slots::key(1)]["proof"];
    ASSERT_TRUE(proof.is_object());
    EXPECT_EQ(proof["seed"], 1);
    EXPECT_EQ(proof["xml"], slot(1));
    std::vector<Hold> kept;
    ASSERT_TRUE(parseInputs(proof["inputs"].get<std::string>(), kept, error)) << error;
    // No progress was recorded: stage 2 is still locked.
    EXPECT_LT(main->stageSelect->boxes[1]->alpha, 1);
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

TEST_F(Editor, EveryPaletteKindPlacesAndTheSavedTextBuildsTheSamePieces) {
    HalvosEngine& e = engine();
    const char* items[] = {"addBlock", "addTube", "addElecDoor", "addRedDoor", "addBlueDoor", "addGreenDoor",
                           "addLava", "addWire", "addBattery", "addSwitch", "addBouncyBlock", "addTazer",
                           "addRedKey", "addBlueKey", "addGreenKey", "addMonster"};
    StageDescription before = e.describe();
    double x = FREEX;
    for (const char* item : items) {
        click(*editor().edwin->part(item));
        click(canvas(x, FREEY));
        x += 40;
    }
    StageDescription after = e.describe();
    EXPECT_EQ(after.blocks.size(), before.blocks.size() + 1);
    EXPECT_EQ(after.tubeBlocks.size(), before.tubeBlocks.size() + 1);
    EXPECT_EQ(after.doors.size(), before.doors.size() + 4);
    EXPECT_EQ(after.lavas.size(), before.lavas.size() + 1);
    EXPECT_EQ(after.keys.size(), before.keys.size() + 3);
    EXPECT_EQ(after.enemies.size(), before.enemies.size() + 1);
    // Drag, resize and remove, then compare what the stores hold with what the editor shows.
    BuildingBlock* b = e.blocks.back().get();
    down(middle(*editor().handleOf(*b, "modScale")));
    p.root.dispatchPointerMove(canvas(-430, -390).x, canvas(-430, -390).y);
    frames(1);
    up(canvas(-430, -390));
    click(middle(*editor().handleOf(*e.tazers.back(), "modRemove")));
    StageDescription saved;
    std::string error;
    ASSERT_TRUE(readStageText(slot(1), saved, error)) << error;
    EXPECT_EQ(saved, e.describe());
    EXPECT_EQ(userXml(1), slot(1));
}

TEST_F(Editor, HandleDragsAsTheRulesSayAtTheirEdges) {
    HalvosEngine& e = engine();
    auto placeDoor = [&](double ex) {
        click(*editor().edwin->part("addElecDoor"));
        click(canvas(ex, FREEY));
        return e.doors.back().get();
    };
    // An open door dragged is re-made closed and at full opacity.
    BuildingBlock* door = placeDoor(FREEX);
    door->galpha = 0, door->alpha = 0.2;
    Point corner = middle(*editor().handleOf(*door, "modMove"));
    down(corner);
    frames(1);
    up(corner);
    EXPECT_EQ(e.doors.back()->galpha, 1);
    EXPECT_EQ(e.doors.back()->alpha, 1);
    // The scale handle dragged above and left of the top-left corner leaves the size as it was.
    BuildingBlock* d = e.doors.back().get();
    down(middle(*editor().handleOf(*d, "modScale")));
    p.root.dispatchPointerMove(canvas(FREEX - 100, FREEY - 60).x, canvas(FREEX - 100, FREEY - 60).y);
    frames(1);
    EXPECT_EQ(d->scaleX, 1);
    EXPECT_EQ(d->scaleY, 1);
    up(canvas(FREEX - 100, FREEY - 60));
    // A block whose top is dragged above the seam is re-made in the top half at the release.
    click(*editor().edwin->part("addBlock"));
    click(canvas(200, 10));  // open sky just below the seam in stage 1
    BuildingBlock* b = e.blocks.back().get();
    ASSERT_EQ(b->parent(), e.blockLayerBottom.get());
    down(middle(*editor().handleOf(*b, "modMove")));
    p.root.dispatchPointerMove(canvas(205, -30).x, canvas(205, -30).y);
    frames(1);
    EXPECT_EQ(b->parent(), e.blockLayerBottom.get());  // in its old layer until the release
    up(canvas(205, -30));
    EXPECT_EQ(e.blocks.back()->parent(), e.blockLayerTop.get());
    EXPECT_EQ(e.blocks.back()->y, -40);
    EXPECT_EQ(e.blocks.back()->scaleY, 2);
    // Handles keep their size on screen: move and scale take the block's scales straight,
    // remove takes them crossed.
    frames(1);
    Clip* move = editor().handleOf(*e.blocks.back(), "modMove");
    Clip* remove = editor().handleOf(*e.blocks.back(), "modRemove");
    EXPECT_EQ(move->scaleX, 2);
    EXPECT_EQ(move->scaleY, 1);
    EXPECT_EQ(remove->scaleX, 1);
    EXPECT_EQ(remove->scaleY, 2);
    // A carried battery's remove handle does nothing until it is put down.
    click(*editor().edwin->part("addBattery"));
    click(canvas(FREEX + 200, FREEY));
    Battery* batt = e.batts.back().get();
    std::size_t batts = e.batts.size();
    batt->carried = e.player.get();
    click(middle(*editor().handleOf(*batt, "modRemove")));
    EXPECT_EQ(e.batts.size(), batts);
    batt->carried = nullptr;
    click(middle(*editor().handleOf(*batt, "modRemove")));
    EXPECT_EQ(e.batts.size(), batts - 1);
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

// A stage holds no more than a stage text may: the editor refuses the placement past a bound.
TEST_F(Editor, APlacementPastTheBoundsIsRefused) {
    std::string text = "<stage><enemies>";
    for (std::size_t i = 0; i < MAXMONSTERS; ++i) text += "<b x=\"" + std::to_string(i) + "\" y=\"400\" />";
    ASSERT_TRUE(main->buildEngine(text + "</enemies><gate x=\"20\" y=\"-5\" /></stage>", true, "1"));
    p.releaseDeferred();
    click(*editor().edwin->part("addMonster"));
    click(canvas(FREEX, FREEY));
    EXPECT_EQ(engine().enemies.size(), MAXMONSTERS);
    click(*editor().edwin->part("addWire"));
    click(canvas(FREEX, FREEY));
    EXPECT_EQ(engine().wires.size(), 1u);  // other kinds still fit
}

}  // namespace
}  // namespace halvo
