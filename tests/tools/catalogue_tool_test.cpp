// The build-time tool that makes the catalogue text from data/: what it takes, what it leaves
// out with a warning, and what stops the build.

#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a temporary directory of its own, with data/ as the tool's input, out.cpp as its
// output and err.txt as its captured standard error. A test changes files in data/, calls run,
// then looks at the status, the messages and out.cpp.
struct ToolDir : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string, and dir can be set
        // only after the call.
        std::string templ = (fs::temp_directory_path() / "halvo_catalogue_tool_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        freshData();
    }
    void TearDown() override { fs::remove_all(dir); }

    // data/ with only the placeholder stages.
    void freshData() {
        // Clearing the directory first lets a test call this between cases: a file broken or
        // removed for one case is back to normal for the next.
        fs::remove_all(dir / "data");
        fs::create_directory(dir / "data");
        for (const char* f : {"stage_placeholder_21.xml", "stage_placeholder_23.xml", "stage69.xml"}) {
            fs::copy_file(fs::path(HALVO_SOURCE_DIR) / "data" / f, dir / "data" / f);
        }
    }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the tool reads it.
        std::ofstream(dir / "data" / name, std::ios::binary) << text;
    }
    std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs the tool; its status, and its standard error in `err`.
    int run(std::string& err) {
        std::string cmd = std::string(HALVO_CATALOGUE_TOOL) + " " + (dir / "data").string() + " " +
                          (dir / "out.cpp").string() + " 2>" + (dir / "err.txt").string();
        int st = std::system(cmd.c_str());
        err = slurp(dir / "err.txt");
        // system() gives a wait status, not an exit code. A tool ended by a signal becomes -1,
        // which matches neither the 0 nor the 1 that the tests expect.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
};

// Stage 1 is the one numbered stage present here. Its text must come out twice, as record 1 and
// again as record 999, while absent stages cost a warning and their record but leave the status at
// 0.
TEST_F(ToolDir, LeavesOutMissingStagesWithAWarningAndCopiesStageOneAndSeven) {
    write("stage01.xml", "<stage><gate x=\"1\" y=\"2\" /></stage>\n");
    std::string err;
    ASSERT_EQ(run(err), 0) << err;
    EXPECT_NE(err.find("stage02.xml is missing; record 2 left out"), std::string::npos) << err;
    EXPECT_NE(err.find("stage07.xml is missing; record 84 left out"), std::string::npos) << err;
    EXPECT_EQ(err.find("stage01.xml"), std::string::npos) << err;
    std::string out = slurp(dir / "out.cpp");
    // The file ends in a line break and the record does not: the tool drops it, since `)halvo"`
    // must follow the closing tag directly.
    EXPECT_NE(out.find("R\"halvo(|1,<stage><gate x=\"1\" y=\"2\" /></stage>)halvo\""), std::string::npos);
    EXPECT_NE(out.find("R\"halvo(|999,<stage><gate x=\"1\" y=\"2\" /></stage>)halvo\""), std::string::npos);
    EXPECT_NE(out.find("|66,"), std::string::npos);
    EXPECT_EQ(out.find("|84,"), std::string::npos);
}

// An absent numbered stage is only a warning, but a file that is there and unusable, or an absent
// placeholder, is an error. Each case spoils one file of fresh data. The warnings about absent
// stages may stand in the same output, so the error is searched for rather than compared whole.
TEST_F(ToolDir, AStageFileTheCatalogueCannotCarryStopsTheBuild) {
    struct Case {
        const char* what;
        std::string file, text;
    } cases[] = {
        {"a comma", "stage02.xml", "<stage><gate x=\"1,5\" y=\"2\" /></stage>"},
        {"a bar", "stage02.xml", "<stage><gate x=\"1|5\" y=\"2\" /></stage>"},
        {"two lines", "stage03.xml", "<stage>\n<gate x=\"1\" y=\"2\" /></stage>\n"},
        {"not a stage", "stage04.xml", "<level></level>"},
        {"not XML", "stage05.xml", "<stage><blocks></stage>"},
        {"a missing placeholder", "stage69.xml", ""},  // removed, not written
    };
    for (const auto& c : cases) {
        freshData();
        // Empty text marks the case that deletes its file; no case writes an empty one.
        if (c.text.empty()) fs::remove(dir / "data" / c.file);
        else write(c.file, c.text);
        std::string err;
        // Exactly 1, so that a crash (-1) does not pass for a refusal.
        EXPECT_EQ(run(err), 1) << c.what;
        EXPECT_NE(err.find("error: " + (dir / "data" / c.file).string()), std::string::npos) << c.what << ": " << err;
    }
}

}  // namespace
