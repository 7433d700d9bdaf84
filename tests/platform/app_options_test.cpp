/*
 * Exercises the command-line parser and the helpers that fill in what the command line leaves out:
 * the server address, the window size and the data directory. Parsing goes through one small
 * wrapper that fills an options object on success or an error string on refusal. The helpers take
 * environment strings and screen sizes as arguments, so the results here do not depend on the
 * machine that runs them.
 */
#include "platform/app_options.h"

#include <gtest/gtest.h>

namespace halvo {
namespace {

// Taking a vector lets a test pass a braced list. The views point at string literals, which
// outlive the call.
bool parse(std::vector<std::string_view> args, AppOptions& out, std::string& error) {
    return parseAppOptions(args, out, error);
}

TEST(AppOptions, ReadsEveryOptionInBothForms) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--window", "512x456", "--stage-file=a b.txt", "--frames", "5",
                       "--screenshot", "/tmp/s.png", "--data-dir=/d", "--seed",
                       "18446744073709551615", "--inputs", "stage06.inputs", "--stage-server",
                       "http://stages.example:80", "--fullscreen"},
                      o, error))
        << error;
    EXPECT_EQ(o.windowWidth, 512);
    EXPECT_EQ(o.windowHeight, 456);
    EXPECT_EQ(o.stageFile, "a b.txt");
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.screenshot, "/tmp/s.png");
    EXPECT_EQ(o.dataDir, "/d");
    // 2^64 - 1, the largest value 64 unsigned bits hold; the refusal cases below try one more.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.inputsFile, "stage06.inputs");
    EXPECT_EQ(o.stageServer, "http://stages.example:80");
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.help);
    // The same object is parsed into again: fullscreen was true and comes back false, so a parse
    // starts from the defaults and does not add to what was there.
    ASSERT_TRUE(parse({"--version"}, o, error));
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.fullscreen);
    // The help names every option the parser takes, one line each.
    for (const char* name : {"--window", "--fullscreen", "--stage-file", "--frames", "--screenshot", "--data-dir",
                             "--seed", "--inputs", "--stage-server", "--help", "--version"}) {
        // The newline and two spaces tie the match to the start of a help line, so an option
        // mentioned only inside another one's description does not count.
        EXPECT_NE(std::string(APPUSAGE).find(std::string("\n  ") + name), std::string::npos) << name;
    }
}

// The stage server: the option, else the environment, else the one `make play` starts.
TEST(AppOptions, TheStageServerComesFromTheOptionTheEnvironmentOrTheDefault) {
    AppOptions o;
    EXPECT_EQ(stageServerAddress(o, nullptr), "http://127.0.0.1:8642");
    // An empty variable counts as unset, just like a null one.
    EXPECT_EQ(stageServerAddress(o, ""), "http://127.0.0.1:8642");
    EXPECT_EQ(stageServerAddress(o, "https://env.example"), "https://env.example");
    o.stageServer = "http://option.example";
    EXPECT_EQ(stageServerAddress(o, "https://env.example"), "http://option.example");
}

TEST(AppOptions, NothingGivenMeansTheDefaults) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.windowWidth);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.seed);
    EXPECT_TRUE(o.stageFile.empty());
    EXPECT_TRUE(o.dataDir.empty());
    // A later repeat wins, and zero frames is a run that only draws the start.
    ASSERT_TRUE(parse({"--frames", "3", "--frames=0"}, o, error));
    EXPECT_EQ(o.frames, 0);
}

TEST(AppOptions, RefusesMalformedInputWithOneLineSayingWhy) {
    struct Case {
        std::vector<std::string_view> args;
        const char* mentions;
    } cases[] = {
        {{"--windows", "1x1"}, "unknown option '--windows'"},
        {{"stage.txt"}, "unknown option 'stage.txt'"},
        {{"--window"}, "--window needs a value"},
        {{"--window", "1024"}, "--window"},
        {{"--window", "0x10"}, "--window"},
        {{"--window", "16385x10"}, "--window"},
        {{"--window", "-5x10"}, "--window"},
        {{"--window", "10x10x"}, "--window"},
        {{"--window", " 10x10"}, "--window"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "+1"}, "--frames"},
        {{"--frames", "2.5"}, "--frames"},
        {{"--frames", "1000000001"}, "--frames"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--stage-file="}, "--stage-file"},
        {{"--inputs="}, "--inputs"},
        {{"--stage-server", "stages.example"}, "--stage-server"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
    };
    // Each case gets its own options and error string, so a message left by one refusal cannot
    // satisfy the next. The message must contain the given fragment and no newline.
    for (const auto& c : cases) {
        AppOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The expected sizes keep 40 units of screen height free and the 1024:912 shape, dropping
// fractions. On 1366 x 768 the height left is 728, and 728 * 1024 / 912 = 817.4 gives 817. On 800
// x 1280 the width is the limit: 800 * 912 / 1024 = 712.5 gives 712. Neither side goes below 1.
TEST(AppOptions, DefaultWindowKeepsTheCanvasAspectOnSmallScreens) {
    struct Case {
        int screenW, screenH;
        WindowSize expected;
    } cases[] = {
        {0, 0, {1024, 912}},        // no screen known
        {1920, 1080, {1024, 912}},  // room to spare
        {1024, 952, {1024, 912}},   // just enough below the title bar
        {1366, 768, {817, 728}},    // a short laptop screen
        {800, 1280, {800, 712}},    // a narrow upright one
        {1, 1, {1, 1}},             // absurdly small still gives a window
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultWindowSize(c.screenW, c.screenH), c.expected)
            << c.screenW << "x" << c.screenH;
    }
}

// Only an absolute XDG path is used; null, empty and relative ones fall back to the home
// directory. With neither, the result is an empty string.
TEST(AppOptions, DataDirFollowsTheXdgRules) {
    EXPECT_EQ(defaultDataDir("/x/data", "/home/u"), "/x/data/halvo");
    EXPECT_EQ(defaultDataDir(nullptr, "/home/u"), "/home/u/.local/share/halvo");
    EXPECT_EQ(defaultDataDir("", "/home/u"), "/home/u/.local/share/halvo");
    EXPECT_EQ(defaultDataDir("relative", "/home/u"), "/home/u/.local/share/halvo");
    EXPECT_EQ(defaultDataDir(nullptr, nullptr), "");
}

}  // namespace
}  // namespace halvo
