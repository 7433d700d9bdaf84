/*
 * Builds engines from short stage texts and checks the resulting world: the order of the layers,
 * the half each piece joins, where pieces land during a slide, and what removal and teardown leave
 * behind. Most tests inspect the engine straight after the build without running a frame, so what
 * they see comes from building alone. Rows below 0 belong to the top half and rows from 0 on to
 * the bottom half, with 40 units to a cell. The piece lists hold the pieces through smart
 * pointers, while the layers show them as children, so removal has to be right in both places.
 */
#include "sim/engine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sim/enemy.h"
#include "sim/player.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

TEST(EngineWorld, InitMakesTheLayerStackAndTheRobotAtItsSpawn) {
    Stage s(stage(""));
    const auto& kids = s->children();
    std::vector<const Node*> expected = {
        s->dirtLayerTop.get(),     s->dirtLayerBottom.get(),  s->blockLayerTop.get(),
        s->blockLayerBottom.get(), s->playerLayer.get(),      s->wireLayerTop.get(),
        s->wireLayerBottom.get(),  s->carryLayerTop.get(),    s->carryLayerBottom.get(),
        s->effectsLayerTop.get(),  s->effectsLayerBottom.get()};
    // Eleven layers and the control clip must be there; further children may follow them. The
    // positions are fixed, so a layer inserted or swapped among the first eleven breaks the
    // comparison.
    ASSERT_GE(kids.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(kids[i], expected[i]) << i;
    EXPECT_EQ(kids[11], reinterpret_cast<const Node*>(s->control.get()));
    EXPECT_EQ(s->player->x, -220);
    EXPECT_EQ(s->player->y, -240);
    EXPECT_EQ(s->player->parent(), s->playerLayer.get());
}

TEST(EngineWorld, BlocksTakeATubeDirectionFromTheirHalfAndTheOuterEdges) {
    // Top-half blocks normally get 1 and bottom-half blocks -1, but touching an outer edge
    // reverses this. The rows span -13 to 13: a door starting at -13 gets -1, and a lava block at
    // 12 with height 1 ends at 13 and gets 1. A tube of height 26 touches both edges, and there
    // the upper edge decides, giving -1.
    struct Case {
        const char* section;
        double y, sy;
        int tubePos;
    } cases[] = {
        {"blocks", -3, 1, 1},  {"blocks", 0, 1, -1},     {"doors", -13, 2, -1},
        {"lavas", 12, 1, 1},   {"tubeblocks", -13, 26, -1}, {"tubeblocks", 9, 4, 1},
        {"tubeblocks", -4, 4, 1}, {"tubeblocks", 0, 3, -1},
    };
    for (const auto& c : cases) {
        std::string entry = "<b x=\"0\" y=\"" + std::to_string(int(c.y)) + "\" sx=\"1\" sy=\"" +
                            std::to_string(int(c.sy)) + "\" door=\"1\" />";
        Stage s(stage("<" + std::string(c.section) + ">" + entry + "</" + c.section + ">"));
        const BuildingBlock* b = nullptr;
        // Each stage holds one block, and its section decides which of the four lists receives it,
        // so all four are searched.
        for (auto* list : {&s->blocks, &s->tubeBlocks, &s->doors, &s->lavas}) {
            if (!list->empty()) b = list->front().get();
        }
        ASSERT_NE(b, nullptr) << c.section;
        EXPECT_EQ(b->tubePos, c.tubePos) << c.section << " y=" << c.y << " sy=" << c.sy;
    }
}

TEST(EngineWorld, TheGateGoesToTheHalfItsRowGives) {
    Stage bottom(stage("<gate x=\"2\" y=\"0\" />"));
    EXPECT_EQ(bottom->gate->parent(), bottom->blockLayerBottom.get());
    EXPECT_EQ(bottom->gate->scaleX, 2);
    Stage top(stage("<gate x=\"2\" y=\"-1\" />"));
    EXPECT_EQ(top->gate->parent(), top->blockLayerTop.get());
}

TEST(EngineWorld, EditorModeKeepsBlocksVisibleAndDrawsNoBackdrop) {
    const std::string text = stage("<blocks><b x=\"-2\" y=\"-1\" sx=\"4\" sy=\"1\" />"
                                   "<b x=\"-2\" y=\"0\" sx=\"4\" sy=\"2\" /></blocks>");
    Stage play(text);
    // In play a block rests on its "invis" frame, whereas the editor leaves it on frame 1.
    EXPECT_EQ(play->blocks[0]->currentLabel(), "invis");
    ASSERT_NE(play->backdropTop, nullptr);
    ASSERT_NE(play->backdropBottom, nullptr);
    Stage edit(text, true);
    EXPECT_EQ(edit->blocks[0]->currentFrame(), 1);
    EXPECT_EQ(edit->backdropTop, nullptr);
    EXPECT_EQ(edit->backdropBottom, nullptr);
    EXPECT_TRUE(edit->dirtLayerTop->children().empty());
}

TEST(EngineWorld, PiecesAddedDuringASlideLandAsTheHalfWillStandOrUnderTheSpot) {
    Stage s(stage(""));
    // The bottom half is half-way through a slide of one cell to the right.
    s->blockLayerBottom->X = 40;
    s->blockLayerBottom->x = 20;
    s->lineUpLayers();
    s->addBlock(3, 2, 1, 1);
    s->addWire(3, 2);
    s->addBatt(3, 2);
    // Column 3 is 120 units across. The block subtracts the slide's target X, 120 - 40 = 80, so it
    // is on the grid once the half stops. The wire and battery subtract the current x, 120 - 20 =
    // 100.
    EXPECT_EQ(s->blocks.back()->x, 80);  // lands on the grid of the settled half
    EXPECT_EQ(s->wires.back()->x, 100);  // lands under the given spot now
    EXPECT_EQ(s->batts.back()->startx, 100);
    s->addEnemy(30, -0.4);
    // The given y is slightly negative but rounds to 0, which counts as the bottom half; rounding
    // down would give -1 and the top half.
    EXPECT_EQ(s->enemies.back()->starty, 0);  // nearest integer: the bottom half
    EXPECT_EQ(s->enemies.back()->x, 50);
}

TEST(EngineWorld, WiresPoweredFromTheStartMakeNoConnectionCue) {
    // The wire next to the battery keeps the tint it was built with: no cue, no spark.
    Stage s(stage("<wires><b x=\"0\" y=\"2\" /></wires><batts><b x=\"1\" y=\"2\" /></batts>"));
    const auto& tinted = s->wires[0]->color;
    EXPECT_TRUE(s->wires[0]->active);
    // With a multiplier of 0 the wire's own red is dropped and the offset alone sets the channel.
    // The alpha multiplier of 1 leaves its transparency as drawn.
    EXPECT_EQ(tinted.redOffset, 255);
    EXPECT_EQ(tinted.greenOffset, 169);
    EXPECT_EQ(tinted.blueOffset, 0);
    EXPECT_EQ(tinted.redMultiplier, 0);
    EXPECT_EQ(tinted.alphaMultiplier, 1);
    for (const auto& id : s.audio().startedIds()) EXPECT_NE(id, "circuit");
    EXPECT_TRUE(s->sparkEffects.empty());
    // A wire added later has no tint until a power pass gives it one.
    s->addWire(5, 2);
    EXPECT_TRUE(s->wires[1]->color.isIdentity());
}

TEST(EngineWorld, ASecondBuildOnlyChangesTheStageKey) {
    Stage s(stage("<blocks><b x=\"0\" y=\"0\" sx=\"1\" sy=\"1\" /></blocks>"));
    StageDescription d;
    std::string error;
    ASSERT_TRUE(readStageText(stage("<blocks><b x=\"1\" y=\"1\" sx=\"1\" sy=\"1\" /></blocks>"), d, error));
    // The new description holds a different block, but the engine is already built, so only the
    // key is taken over. Adding that block as well would make two.
    s->buildFromXML(d, "42");
    EXPECT_EQ(s->stageNum, "42");
    EXPECT_EQ(s->blocks.size(), 1u);
}

TEST(EngineWorld, RemovingAPieceDetachesItAndClosesTheGap) {
    Stage s(stage("<wires><b x=\"0\" y=\"1\" /><b x=\"1\" y=\"1\" /><b x=\"2\" y=\"1\" /></wires>"
                  "<doors><b x=\"0\" y=\"-2\" sx=\"1\" sy=\"1\" door=\"2\" /></doors>"
                  "<enemies><b x=\"0\" y=\"-50\" /></enemies>"));
    Wire* middle = s->wires[1].get();
    Wire* last = s->wires[2].get();
    s->removeWire(middle);
    // The removed wire is read through a raw pointer after it has left the list, so the engine has
    // to keep the piece alive beyond its removal.
    EXPECT_EQ(middle->parent(), nullptr);
    ASSERT_EQ(s->wires.size(), 2u);
    // The last wire moves from index 2 to index 1, so indexes taken before a removal no longer
    // hold, while pointers to the remaining pieces do.
    EXPECT_EQ(s->wires[1].get(), last);
    BuildingBlock* door = s->doors[0].get();
    // The same call serves every kind of block: here it has to find the piece in doors rather than
    // in blocks.
    s->removeBlock(door);
    EXPECT_TRUE(s->doors.empty());
    EXPECT_EQ(door->parent(), nullptr);
    s->removeEnemy(s->enemies[0].get());
    EXPECT_TRUE(s->enemies.empty());
    // A piece that is in no list is still detached.
    Wire stray;
    s->wireLayerTop->addChild(&stray);
    s->removeWire(&stray);
    EXPECT_EQ(stray.parent(), nullptr);
}

TEST(EngineWorld, DestroyStopsEverythingAndLeavesNoLayers) {
    Stage s(stage("<enemies><b x=\"0\" y=\"-50\" /></enemies>"));
    s->startEngine();
    auto& audio = s.audio();
    ASSERT_FALSE(audio.startedIds().empty());
    // Starting the engine begins the ambient loop as its latest sound, which gives destroy
    // something to stop.
    EXPECT_EQ(audio.startedIds().back(), "ambient");
    s->destroy();
    EXPECT_TRUE(s->children().empty());
    EXPECT_TRUE(s->enemies.empty());
    EXPECT_EQ(s->player, nullptr);
    EXPECT_EQ(audio.log.back().start, false);  // the ambient loop was stopped
    // The engine object outlives destroy, so its clock can still be read. A platform frame that
    // leaves roundTime unchanged shows that the engine no longer takes part in the frame loop.
    double before = s->roundTime;
    s.platform.runFrame();
    EXPECT_EQ(s->roundTime, before);  // the frame loop no longer runs
}

}  // namespace
}  // namespace halvo
