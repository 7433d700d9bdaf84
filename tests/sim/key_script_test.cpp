// Scripted keys: what a line of an inputs file holds, however long it is.

#include "sim/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display_root.h"
#include "platform/events.h"

namespace halvo {
namespace {

TEST(KeyScript, AKeyNamedManyTimesIsHeldOnce) {
    std::vector<Hold> holds;
    std::string error;
    std::string letters = std::string(2'000'000, 'L') + "RLRUDDB" + std::string(2'000'000, 'R');
    ASSERT_TRUE(parseInputs("3 " + letters + "\n2 UU\n", holds, error)) << error;
    ASSERT_EQ(holds.size(), 2u);
    using namespace keycode;
    EXPECT_EQ(holds[0].keys, (std::vector<int>{LEFT, RIGHT, UP, DOWN, BACKSPACE}));
    EXPECT_EQ(holds[1].keys, std::vector<int>{UP});

    // Played, each key goes down once and up once when its hold ends.
    DisplayRoot root;
    int downs = 0, ups = 0;
    auto d = root.keyDown.connect([&](KeyEvent&) { ++downs; });
    auto u = root.keyUp.connect([&](KeyEvent&) { ++ups; });
    KeyScript script(holds);
    for (int i = 0; i < 6; ++i) script.step(root);
    EXPECT_EQ(downs, 5);
    EXPECT_EQ(ups, 5);
}

TEST(KeyScript, MessagesShowBytesThatAreNotPrintableByTheirValues) {
    struct Case {
        std::string text, says;
    };
    for (const Case& c : {Case{"1 L\x07\n", "inputs line 1: unknown key '\\x07'"},
                          Case{"# fine\n2 -\n1 \xc3\xa9\n", "inputs line 3: unknown key '\\xC3'"},
                          Case{"1\x1b[31m L\n", "inputs line 1: bad count '1\\x1B[31m'"},
                          Case{std::string(100, '9') + " L\n", "inputs line 1: bad count '" + std::string(32, '9') + "...'"}}) {
        std::vector<Hold> holds;
        std::string error;
        EXPECT_FALSE(parseInputs(c.text, holds, error));
        EXPECT_EQ(error, c.says);
    }
}

}  // namespace
}  // namespace halvo

namespace halvo {
namespace {

// Frames recorded as they come are written in the inputs form and read back the same.
TEST(KeyScript, RecordedFramesWriteBackAsTheyWereHeld) {
    using namespace keycode;
    std::vector<Hold> recorded;
    for (const std::vector<int>& keys : std::vector<std::vector<int>>{{}, {}, {UP, RIGHT}, {RIGHT, UP}, {RIGHT}, {BACKSPACE}}) {
        addFrame(recorded, keys);
    }
    std::string text = writeInputs(recorded);
    EXPECT_EQ(text, "2 -\n2 RU\n1 R\n1 B\n");
    std::vector<Hold> back;
    std::string error;
    ASSERT_TRUE(parseInputs(text, back, error)) << error;
    ASSERT_EQ(back.size(), recorded.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].frames, recorded[i].frames);
        EXPECT_EQ(back[i].keys, recorded[i].keys);
    }
    EXPECT_EQ(inputsLetter(CONTROL), 0);
}

}  // namespace
}  // namespace halvo
