/*
 * Takes stage texts through the reader, the engine and the writer and checks what each makes of
 * them. readStageText turns a text into a StageDescription or refuses it with an error, and
 * writeStageText turns a description back into text. The Stage helper builds a running stage from
 * a text, whose pieces can be inspected and which can be written out again. Texts already in the
 * writer's form must survive unchanged; looser ones show what is rounded, dropped, reordered or
 * read as zero.
 */
#include "world/stage_text.h"

#include <gtest/gtest.h>

#include "shell/fallback_stage.h"
#include "sim/enemy.h"
#include "test_support.h"

namespace halvo {
namespace {

using test::Stage;
using test::stage;

// Already in the writer's form: the sections stand in the writer's fixed order, each with at least
// one entry, and attributes and spacing are as it writes them. The tests compare whole strings, so
// an edit here must keep to that form.
const char* const EVERYKIND =
    "<stage><blocks><b x=\"-14\" y=\"-1\" sx=\"4\" sy=\"1\" /><b x=\"2\" y=\"0\" sx=\"8\" sy=\"3\" />"
    "</blocks><tubeblocks><b x=\"-3\" y=\"-4\" sx=\"1\" sy=\"4\" ftp=\"0\" /></tubeblocks>"
    "<doors><b x=\"5\" y=\"-3\" sx=\"1\" sy=\"2\" door=\"1\" /><b x=\"6\" y=\"1\" sx=\"1\" sy=\"2\" "
    "door=\"3\" /></doors><lavas><b x=\"-6\" y=\"4\" sx=\"3\" sy=\"1\" /></lavas>"
    "<wires><b x=\"1\" y=\"-2\" /><b x=\"1\" y=\"-1\" /></wires><batts><b x=\"0\" y=\"-2\" /></batts>"
    "<switches><b x=\"-2\" y=\"3\" /></switches><bouncies><b x=\"4\" y=\"-6\" /></bouncies>"
    "<tazers><b x=\"-1\" y=\"4\" /></tazers><enemies><b x=\"120\" y=\"-56\" /></enemies>"
    "<keys><b x=\"7\" y=\"-2\" type=\"2\" /></keys><gate x=\"3\" y=\"-7\" /></stage>";

// This trip goes through the engine: the text is rebuilt from the stage that was made, so a piece
// the engine lost or moved would show.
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

// The keys come before the blocks here and after them in the output. The unknown section
// `stickies` is dropped without an error, and sections with no entries are still written, as empty
// pairs of tags.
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
    // Two blocks from the blocks sections and one from the door. The door comes last, at index 2,
    // although its section stands first in the text.
    ASSERT_EQ(s->blocks.size(), 3u);
    EXPECT_EQ(s->blocks[2]->currentLabel(), "");
    EXPECT_EQ(s->blocks[0]->currentLabel(), "invis");
    // Two sections of one name are read one after the other.
    EXPECT_EQ(s->blocks[0]->x, 100);
    // Block positions are in cells of 40 units: 2.5 gives 100 and -3 gives -120.
    EXPECT_EQ(s->blocks[1]->x, -120);
    // Read from ftp="1", yet the stage holds 0, and 0 is what gets written back below.
    EXPECT_EQ(s->tubeBlocks[0]->forceTubePos, 0);
    EXPECT_EQ(s->keys[0]->type, 5);
    // Type 5 has no look of its own, so the label is empty, but the number itself is kept and
    // written.
    EXPECT_EQ(s->keys[0]->currentLabel(), "");
    // Monster positions are not multiplied by 40 but rounded to whole units, with halves going up:
    // 12.5 becomes 13 and -40.5 becomes -40, not -41.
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
    // The unknown attribute, the text and the child element inside the entry are ignored, and
    // `notb` makes no block. The entry still makes one block, of scale 0, rather than being
    // refused.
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
    // With no blocks there is no backdrop either, so code that uses these pointers must allow for
    // null.
    EXPECT_EQ(s->backdropTop, nullptr);
    EXPECT_EQ(s->backdropBottom, nullptr);
}

// Any door value but 0 makes a door of that kind, and a key keeps its type: values that no
// int holds, and fractions, come back as they went in.
TEST(StageText, DoorKindsAndKeyTypesOfAnyValueAreKept) {
    // Each value is spelled as the writer spells it, such as 1e+308 with its plus sign, because
    // the whole text is compared.
    for (const char* v : {"10000000000", "3000000000", "-3000000000", "0.5", "3.7", "1e+308", "-1"}) {
        std::string text = std::string("<stage><blocks></blocks><tubeblocks></tubeblocks><doors><b x=\"1\" y=\"-2\" "
                                       "sx=\"1\" sy=\"1\" door=\"") + v + "\" /></doors><lavas></lavas><wires></wires>"
                           "<batts></batts><switches></switches><bouncies></bouncies><tazers></tazers>"
                           "<enemies></enemies><keys><b x=\"0\" y=\"1\" type=\"" + v + "\" /></keys>"
                           "<gate x=\"0\" y=\"0\" /></stage>";
        Stage s(text);
        ASSERT_EQ(s->doors.size(), 1u) << v;
        EXPECT_TRUE(s->blocks.empty()) << v;
        EXPECT_EQ(s.text(), text) << v;
    }
    // Only the whole kinds 1 to 4 have a look of their own.
    Stage s(stage("<doors><b x=\"1\" y=\"-2\" sx=\"1\" sy=\"1\" door=\"2.5\" /><b x=\"2\" y=\"-2\" sx=\"1\" "
                  "sy=\"1\" door=\"3\" /></doors><keys><b x=\"0\" y=\"1\" type=\"4.5\" /><b x=\"1\" y=\"1\" "
                  "type=\"4\" /></keys>"));
    EXPECT_EQ(s->doors[0]->currentLabel(), "");
    EXPECT_EQ(s->doors[1]->currentLabel(), "doorKeyBlue");
    EXPECT_EQ(s->keys[0]->currentLabel(), "");
    EXPECT_EQ(s->keys[1]->currentLabel(), "keyGreen");
}

// What a stage may make is bounded, in all and for monsters and tube blocks, and a text over
// a bound is refused whole, saying which.
TEST(StageText, StagesOverThePieceBoundsAreRefusedWhole) {
    // One section with n equal entries. The same entry serves for every section, so wires and
    // monsters carry sizes too.
    auto entries = [](const char* section, std::size_t n) {
        std::string out = std::string("<") + section + ">";
        for (std::size_t i = 0; i < n; ++i) out += "<b x=\"1\" y=\"1\" sx=\"1\" sy=\"1\" />";
        return out + "</" + section + ">";
    };
    struct Case {
        std::string inner;
        bool ok;
        const char* says;
    };
    // The bounds themselves are allowed and one more is not. With a limit of 20000 pieces, 19990
    // wires and 10 batts pass, while 11 batts make 20001. In the split case 10000 and 10001 wires
    // are each within reach of the limit, and only their sum is clearly over it.
    Case cases[] = {
        {entries("wires", MAXSTAGEPIECES - 10) + entries("batts", 10), true, ""},
        {entries("wires", MAXSTAGEPIECES - 10) + entries("batts", 11), false, "20001 pieces"},
        // Sections of one name are counted together.
        {entries("wires", MAXSTAGEPIECES / 2) + entries("wires", MAXSTAGEPIECES / 2 + 1), false, "pieces"},
        {entries("enemies", MAXMONSTERS), true, ""},
        {entries("enemies", MAXMONSTERS + 1), false, "1001 monsters"},
        {entries("tubeblocks", MAXTUBEBLOCKS), true, ""},
        {entries("tubeblocks", MAXTUBEBLOCKS + 1), false, "1001 tube blocks"},
    };
    for (const Case& c : cases) {
        StageDescription d;
        std::string error;
        EXPECT_EQ(readStageText(stage(c.inner), d, error), c.ok) << error;
        if (c.ok) continue;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The message has to fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // A refusal leaves nothing of the stage in the description, not even the entries that came
        // before the bound was passed.
        EXPECT_TRUE(d.wires.empty() && d.enemies.empty() && d.tubeBlocks.empty());
    }
}

// Refused are a tag closed out of order, an empty text and a text one character over the length
// limit. The root's name is not checked: `<anything/>` reads as a stage, with no sections and no
// gate given.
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
