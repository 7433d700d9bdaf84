#include "world/stage_text.h"

#include <gtest/gtest.h>

#include "shell/fallback_stage.h"
#include "sim/enemy.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

const char* const EVERYKIND =
    "<stage><blocks><b x=\"-14\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"2\" y=\"0\" sx=\"8\" sy=\"3\" />"
    "</blocks><tubeblocks><b x=\"-3\" y=\"-4\" sx=\"1\" sy=\"4\" ftp=\"0\" /></tubeblocks>"
    "<doors><b x=\"5\" y=\"-3\" sx=\"1\" sy=\"2\" door=\"1\" /><b x=\"6\" y=\"1\" sx=\"1\" sy=\"2\" "
    "door=\"3\" /></doors><lavas><b x=\"-6\" y=\"4\" sx=\"3\" sy=\"1\" /></lavas>"
    "<wires><b x=\"1\" y=\"-2\" /><b x=\"1\" y=\"-1\" /></wires><batts><b x=\"0\" y=\"-2\" /></batts>"
    "<switches><b x=\"-2\" y=\"3\" /></switches><bouncies><b x=\"4\" y=\"-6\" /></bouncies>"
    "<tazers><b x=\"-1\" y=\"4\" /></tazers><enemies><b x=\"120\" y=\"-56\" /></enemies>"
    "<keys><b x=\"7\" y=\"-2\" type=\"2\" /></keys><gate x=\"3\" y=\"-7\" /></stage>";

TEST(StageText, WriterGivesBackAStageInWritersFormCharacterForCharacter) {
    for (const char* text : {EVERYKIND, FALLBACKSTAGE}) {
        Stage s(text);
        EXPECT_EQ(s.text(), text);
    }
}

// The text round trip holds without an engine too, and the engine describes what it built
// as the reader read it.
TEST(StageText, ADescriptionReadFromTheWritersFormIsWrittenBackTheSame) {
    for (const char* text : {EVERYKIND, FALLBACKSTAGE}) {
        StageDescription d;
        std::string error;
        ASSERT_TRUE(readStageText(text, d, error)) << error;
        EXPECT_EQ(writeStageText(d), text);
        Stage s(text);
        EXPECT_EQ(s->describe(), d);
    }
}

TEST(StageText, SectionsInAnyOrderBuildTheSameStageAndAreWrittenInTheFixedOrder) {
    Stage s(stage("<gate x=\"1\" y=\"2\" /><keys><b x=\"1\" y=\"1\" type=\"4\" /></keys>"
                  "<blocks><b x=\"0\" y=\"0\" sx=\"2\" sy=\"1\" /></blocks>"
                  "<stickies><b x=\"9\" y=\"9\" /></stickies>"
                  "<wires><b x=\"3\" y=\"3\" /></wires>"));
    EXPECT_EQ(s.text(),
              "<stage><blocks><b x=\"0\" y=\"0\" sx=\"2\" sy=\"1\" /></blocks><tubeblocks></tubeblocks>"
              "<doors></doors><lavas></lavas><wires><b x=\"3\" y=\"3\" /></wires><batts></batts>"
              "<switches></switches><bouncies></bouncies><tazers></tazers><enemies></enemies>"
              "<keys><b x=\"1\" y=\"1\" type=\"4\" /></keys><gate x=\"1\" y=\"2\" /></stage>");
}

TEST(StageText, OddEntriesAreReadAsTheFormSays) {
    Stage s(stage("<doors><b x=\"1\" y=\"-2\" sx=\"1\" sy=\"1\" door=\"0\" /></doors>"
                  "<tubeblocks><b x=\"2\" y=\"-3\" sx=\"1\" sy=\"3\" ftp=\"1\" /></tubeblocks>"
                  "<keys><b x=\"0\" y=\"1\" type=\"5\" /></keys>"
                  "<enemies><b x=\"12.5\" y=\"-40.5\" /></enemies>"
                  "<blocks><b x=\"2.5\" y=\"0\" sx=\"1\" sy=\"1\" /></blocks>"
                  "<blocks><b x=\"-3\" y=\"0\" sx=\"1\" sy=\"1\" /></blocks>"
                  "<gate x=\"0\" y=\"-3\" />"));
    // A door of kind 0 is a plain block made after the backdrop: it stays visible.
    ASSERT_EQ(s->doors.size(), 0u);
    ASSERT_EQ(s->blocks.size(), 3u);
    EXPECT_EQ(s->blocks[2]->currentLabel(), "");
    EXPECT_EQ(s->blocks[0]->currentLabel(), "invis");
    // Two sections of one name are read one after the other.
    EXPECT_EQ(s->blocks[0]->x, 100);
    EXPECT_EQ(s->blocks[1]->x, -120);
    EXPECT_EQ(s->tubeBlocks[0]->forceTubePos, 0);
    EXPECT_EQ(s->keys[0]->type, 5);
    EXPECT_EQ(s->keys[0]->currentLabel(), "");
    EXPECT_EQ(s->enemies[0]->startx, 13);
    EXPECT_EQ(s->enemies[0]->starty, -40);
    EXPECT_EQ(s->enemies[0]->y, -40);
    std::string out = s.text();
    EXPECT_NE(out.find("<blocks><b x=\"2.5\" y=\"0\" sx=\"1\" sy=\"1\" /><b x=\"-3\" y=\"0\" sx=\"1\" "
                       "sy=\"1\" /><b x=\"1\" y=\"-2\" sx=\"1\" sy=\"1\" /></blocks>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ftp=\"0\""), std::string::npos);
    EXPECT_NE(out.find("type=\"5\""), std::string::npos);
    EXPECT_NE(out.find("<enemies><b x=\"13\" y=\"-40\" /></enemies>"), std::string::npos);
}

TEST(StageText, ValuesThatAreNotNumbersAndMissingPartsReadAsZero) {
    Stage s(stage("<blocks><b x=\"abc\" y=\"\" sx=\"nan\" sy=\"inf\" junk=\"1\">text<c/></b>"
                  "<notb x=\"5\" y=\"5\" /></blocks><gate y=\"-2\" />"));
    ASSERT_EQ(s->blocks.size(), 1u);
    EXPECT_EQ(s->blocks[0]->x, 0);
    EXPECT_EQ(s->blocks[0]->scaleX, 0);
    EXPECT_EQ(s->blocks[0]->scaleY, 0);
    EXPECT_EQ(s->gate->x, 0);
    EXPECT_EQ(s->gate->y, -80);
}

TEST(StageText, AGateAloneBuildsAnEmptyStage) {
    Stage s(stage("<gate x=\"4\" y=\"2\" />"));
    EXPECT_TRUE(s->blocks.empty() && s->wires.empty() && s->enemies.empty());
    EXPECT_EQ(s->gate->x, 160);
    EXPECT_EQ(s->gate->y, 80);
    EXPECT_EQ(s->backdropTop, nullptr);
    EXPECT_EQ(s->backdropBottom, nullptr);
}

TEST(StageText, ParseRefusesWhatIsNotAStage) {
    StageDescription d;
    std::string error;
    EXPECT_FALSE(readStageText("<stage><blocks></stage>", d, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readStageText("", d, error));
    EXPECT_FALSE(readStageText(std::string(MAXSTAGETEXT + 1, ' '), d, error));
    EXPECT_TRUE(readStageText("<anything/>", d, error));
}

}  // namespace
}  // namespace halvo
