// The built-in stages played with their solutions through `halvo-sim verify`, and the tool's
// other commands on the catalogue and the stores.

#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "shell/builtin_stages.h"
#include "platform/local_store.h"
#include "shell/catalogue.h"
#include "run_command.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
};

// Standard error is dropped, so `out` holds standard output alone and can be compared character
// for character. The arguments reach the shell unquoted, so a path among them must hold no space.
Result sim(const std::string& args) {
    test::CommandResult c = test::runCommand(std::string(HALVO_SIM_PATH) + " " + args + " 2>/dev/null");
    return {c.status, c.out};
}

TEST(HalvoSimVerify, EveryBuiltInStageIsWonByItsSolution) {
    Result r = sim("verify");
    std::istringstream lines(r.out);
    std::string line;
    int n = 0, won = 0;
    std::regex winLine(R"(stage (\d+): won in (\d+) frames)");
    while (std::getline(lines, line)) {
        ++n;
        // Line n must be about stage n, so a stage skipped, repeated or out of order fails here
        // even when the total is right.
        EXPECT_TRUE(line.starts_with("stage " + std::to_string(n) + ": ")) << line;
        std::smatch m;
        if (std::regex_match(line, m, winLine)) {
            ++won;
            EXPECT_GT(std::stoll(m[2]), 0) << line;
        }
    }
    EXPECT_EQ(n, test::BUILTINSTAGES) << r.out;
    // The exit status says whether all were won.
    EXPECT_EQ(r.status, won == test::BUILTINSTAGES ? 0 : 1) << r.out;
    // GTEST_SKIP returns from the test, so the line count and exit status are checked before it,
    // even for an unfinished set. When the stages are required nothing is skipped, and a shortfall
    // fails the last check.
    if (won < test::BUILTINSTAGES && !test::builtinStagesRequired()) {
        GTEST_SKIP() << "stages or solutions not made yet:" << test::missingBuiltinStages() << "\n" << r.out;
    }
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(HalvoSimCatalogue, PrintsTheCatalogueText) {
    Result r = sim("catalogue");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, CATALOGUETEXT);
}

TEST(HalvoSimStore, PrintsAStoreWithItsSlotsInOrderAndChangesNothing) {
    std::string templ = (fs::temp_directory_path() / "halvo_sim_store_XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    fs::path dir = templ;
    {
        auto store = LocalStore::open(dir.string(), STAGESTORE);
        auto& stages = slots::field(store->data, "stages");
        // Set as 7, -1, 10 and expected back as -1, 7, 10: the order is by number, since by text
        // "10" would come before "7".
        slots::setText(stages, 7, "<stage>seven</stage>");
        slots::setText(stages, -1, "<stage>minus one</stage>");
        slots::setText(stages, 10, "<stage>ten</stage>");
        store->data["used"] = "|7,<stage>seven</stage>";
        ASSERT_TRUE(store->flush());
    }
    Result r = sim("store vostrelHalvosEditorStage --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, R"({"stages":{"-1":"<stage>minus one</stage>","7":"<stage>seven</stage>","10":"<stage>ten</stage>"},)"
                     R"("used":"|7,<stage>seven</stage>"})" "\n");
    // A store never written is empty; a damaged one is reported as empty and left alone.
    EXPECT_EQ(sim("store vostrelHalvos --data-dir=" + dir.string()).out, "{}\n");
    // The temporary stream closes at the end of this statement, so the torn text is in the file
    // before the tool reads it.
    std::ofstream(dir / "vosTrelHalvoUserStageEditor2.json") << "{torn";
    Result damaged = sim("store vosTrelHalvoUserStageEditor2 --data-dir " + dir.string());
    EXPECT_EQ(damaged.status, 0);
    EXPECT_EQ(damaged.out, "{}\n");
    EXPECT_TRUE(fs::exists(dir / "vosTrelHalvoUserStageEditor2.json"));
    // Two files: the stage store and the damaged one. Reading the store that was never written
    // made no file, and no copy was put beside the damaged one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2);
    // Names other than the game's three are refused.
    std::string at = " --data-dir " + dir.string();
    // In turn: no name, a path, an unknown name, and a --data-dir without its value.
    for (std::string args : {"store" + at, "store ../vostrelHalvos" + at, "store other" + at,
                             std::string("store vostrelHalvos --data-dir")}) {
        Result bad = sim(args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_TRUE(bad.out.empty()) << args;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace halvo
