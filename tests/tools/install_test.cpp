// The install: `cmake --install` of this build tree into a temp prefix puts every file where
// a desktop and the installed game look for it, the desktop entry and the AppStream metainfo
// pass their validators, and the installed game, started from another folder, finds its art.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "run_command.h"

namespace {

namespace fs = std::filesystem;

const std::string APPID = HALVO_APP_ID;

struct Result {
    int status = -1;
    std::string out;  // standard output and standard error together
};

Result shell(const std::string& command) {
    halvo::test::CommandResult c = halvo::test::runCommand(command + " 2>&1");
    return {c.status, c.out};
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG's width and height, from its header; 0 x 0 when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    std::string head = readFile(p).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
    auto word = [&](int at) {
        int v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(head[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// Each test installs the build tree afresh into a prefix of its own (ctest runs the tests in
// separate processes, side by side).
class Install : public ::testing::Test {
protected:
    fs::path root, prefix;

    void SetUp() override {
        root = fs::temp_directory_path() / ("halvo_install_test_" + std::to_string(getpid()));
        fs::remove_all(root);
        prefix = root / "prefix";
        fs::create_directories(root);
        Result r = shell(quoted(HALVO_CMAKE) + " --install " + quoted(HALVO_BUILD_DIR) + " --prefix " +
                         quoted(prefix));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Runs a game from `cwd` for two frames with no display, its screenshot to `shot`.
    Result runGame(const fs::path& game, const fs::path& cwd, const fs::path& shot) {
        fs::create_directories(cwd);
        return shell("cd " + quoted(cwd) + " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                     quoted(game) + " --frames 2 --screenshot " + quoted(shot) + " --data-dir " +
                     quoted(cwd / "data"));
    }

    // Fails, saying how to get it, when a validator the test runs is not installed.
    static bool have(const std::string& tool) {
        if (shell("command -v " + tool).status == 0) return true;
        ADD_FAILURE() << tool << " is not installed: run scripts/install-deps";
        return false;
    }
};

TEST_F(Install, PutsEveryFileWhereTheDesktopAndTheGameLook) {
    std::vector<fs::path> expected = {
        "bin/halvo", "bin/halvo-sim", "bin/halvo-stage-server",
        "share/halvo/atlas.txt", "share/halvo/atlas0.png",
        "share/halvo/DejaVuSans.ttf", "share/halvo/DejaVuSans-Bold.ttf",
        "share/applications/" + APPID + ".desktop",
        "share/icons/hicolor/scalable/apps/" + APPID + ".svg",
        "share/metainfo/" + APPID + ".metainfo.xml",
        "share/man/man6/halvo.6", "share/man/man6/halvo-sim.6",
        "share/man/man1/halvo-stage-server.1",
    };
    // Every stage text and solution of data/, and every seed stage of data/published/.
    const fs::path data = fs::path(HALVO_SOURCE_DIR) / "data";
    for (const auto& e : fs::directory_iterator(data)) {
        auto ext = e.path().extension();
        if (ext == ".xml" || ext == ".inputs") expected.push_back("share/halvo/stages" / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(data / "published")) {
        expected.push_back("share/halvo/published" / e.path().filename());
    }
    for (const fs::path& p : expected) EXPECT_TRUE(fs::is_regular_file(prefix / p)) << p;
    for (const char* program : {"halvo", "halvo-sim", "halvo-stage-server"}) {
        EXPECT_EQ(access((prefix / "bin" / program).c_str(), X_OK), 0) << program;
    }
    // The icons are the sizes their folders say.
    for (int size : {48, 128, 256}) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        fs::path icon = prefix / "share/icons/hicolor" / dir / "apps" / (APPID + ".png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }
    std::string svg = readFile(prefix / "share/icons/hicolor/scalable/apps" / (APPID + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "the scalable icon holds a raster image";
    // The metainfo is configured: no placeholder is left.
    std::string metainfo = readFile(prefix / "share/metainfo" / (APPID + ".metainfo.xml"));
    EXPECT_EQ(metainfo.find('@'), std::string::npos) << metainfo;
}

TEST_F(Install, DesktopEntryAndMetainfoPassTheirValidators) {
    fs::path desktop = prefix / "share/applications" / (APPID + ".desktop");
    fs::path metainfo = prefix / "share/metainfo" / (APPID + ".metainfo.xml");
    if (have("desktop-file-validate")) {
        Result r = shell("desktop-file-validate " + quoted(desktop));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "") << "warnings or hints";
    }
    if (have("appstreamcli")) {
        Result file = shell("appstreamcli validate --no-net " + quoted(metainfo));
        EXPECT_EQ(file.status, 0) << file.out;
        // The installed tree as a whole: the metainfo's launchable names the desktop entry
        // that is there.
        Result tree = shell("appstreamcli validate-tree --no-net " + quoted(prefix));
        EXPECT_EQ(tree.status, 0) << tree.out;
    }
}

TEST_F(Install, InstalledGameFindsItsArtFromAnotherFolder) {
    // Started in a folder of its own, far from the build tree: only the installed data is
    // within its reach. It must draw exactly what the build's own game draws.
    Result installed = runGame(prefix / "bin/halvo", root / "elsewhere", root / "installed.png");
    ASSERT_EQ(installed.status, 0) << installed.out;
    Result built = runGame(HALVO_GAME_PATH, root / "built", root / "built.png");
    ASSERT_EQ(built.status, 0) << built.out;
    for (const Result* r : {&installed, &built}) {
        // What the game says when it misses its atlas, a page of it or its font.
        for (const char* complaint : {"no baked art", "cannot load", "no text"}) {
            EXPECT_EQ(r->out.find(complaint), std::string::npos) << r->out;
        }
    }
    std::string shot = readFile(root / "installed.png");
    EXPECT_GT(shot.size(), 0u);
    EXPECT_TRUE(shot == readFile(root / "built.png")) << "the installed game draws differently";

    // Without the installed atlas the game falls back to plain boxes, and says so.
    fs::remove(prefix / "share/halvo/atlas.txt");
    Result bare = runGame(prefix / "bin/halvo", root / "bare", root / "bare.png");
    EXPECT_NE(bare.out.find("no baked art"), std::string::npos) << bare.out;
}

}  // namespace
