// The published stages as a player meets them: the list laid out from a listing, a stage
// fetched and played from it, and what the game does when the stage server misbehaves. The
// game runs headless on the real HTTP client. Replies a real server never sends come from a
// small server of the test's own; the rest, and `halvo-sim published`, from the real stage
// server run in this process.

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_control.h"
#include "editor/editor_mode.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "platform/sdl/curl_http.h"
#include "run_command.h"
#include "server/server_test_support.h"
#include "server/stage_db.h"
#include "server/stage_server.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"
#include "shell/user_stages_screen.h"
#include "sim/engine.h"
#include "sim/key_script.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using server::readFile;
using server::TempDir;

// The game draws 30 frames a second: no frame may take longer than one.
constexpr auto FRAMEBUDGET = 33ms;
// Under the sanitizers every frame is several times slower: its time says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool TIMED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool TIMED = false;
#else
constexpr bool TIMED = true;
#endif
#else
constexpr bool TIMED = true;
#endif
constexpr char LISTINGFAILED[] = "no answer from the stage server";
constexpr char NOANSWER[] = "no answer from the stage server";
constexpr char UNREADABLE[] = "the stage could not be read";
constexpr char NOSTAGES[] = "nobody has published a stage yet";

std::string dataFile(const std::string& name) { return readFile(std::string(HALVO_SOURCE_DIR) + "/data/" + name); }

std::vector<Hold> solution(const std::string& name) {
    std::vector<Hold> holds;
    std::string error;
    EXPECT_TRUE(parseInputs(dataFile(name), holds, error)) << error;
    return holds;
}

// A floor and a gate: stages told apart by where their gate stands.
std::string smallStage(int gateX) {
    return "<stage><blocks><b x=\"-5\" y=\"0\" sx=\"10\" sy=\"1\" /></blocks><gate x=\"" + std::to_string(gateX) +
           "\" y=\"-1\" /></stage>";
}

// A port on the loopback that nobody listens on: bound for a moment, then let go.
int closedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

struct Row {
    std::string id, name, user;
    double y = 0;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << "{" << r.id << ", " << r.name << ", " << r.user << ", " << r.y << "}";
}

// The frames a wait took: how many, and the longest.
struct Frames {
    int count = 0;
    Clock::duration longest{};
};

::testing::AssertionResult onTime(const Frames& f) {
    if (!TIMED || f.longest <= FRAMEBUDGET) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the longest of " << f.count << " frames took "
                                         << std::chrono::duration<double, std::milli>(f.longest).count() << " ms";
}

// The game, headless, on libcurl, its stores in memory, in a window of the canvas's size.
struct Game {
    Platform p;
    std::ostringstream console;
    std::unique_ptr<HalvoWrapper> wrapper;
    HalvosMain* main = nullptr;
    StageSelect* select = nullptr;
    UserStagesScreen* list = nullptr;

    explicit Game(const std::string& stageServer) {
        p.debug = &console;
        p.http = std::make_unique<CurlHttp>();
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        p.root.dispatchResize(1024, 912);
        main = wrapper->main.get();
        main->stageServer = stageServer;
        select = main->stageSelect.get();
        list = select->userStagesScreen.get();
    }
    ~Game() {
        if (wrapper) p.root.removeChild(wrapper.get());
        wrapper.reset();
        p.releaseDeferred();
        SoundControl::attach(nullptr, nullptr);
    }
    // A mouse press and release on the middle of a node's art, through the real hit test.
    void press(const Node& n) {
        Rect art = n.contentBounds();
        Point at = n.localToGlobal({art.x + art.width / 2, art.y + art.height / 2});
        p.root.dispatchPointerDown(at.x, at.y);
        p.root.dispatchPointerUp(at.x, at.y);
        p.releaseDeferred();
    }
    // Frames as the game runs them, each timed, until `done` or `limit`; a frame every few ms
    // so that a wait is short, and at least one.
    Frames runUntil(const std::function<bool()>& done, Clock::duration limit = HttpClient::TIMEOUT + 2s) {
        Frames f;
        auto giveUp = Clock::now() + limit;
        do {
            auto start = Clock::now();
            p.runFrame();
            f.longest = std::max(f.longest, Clock::now() - start);
            ++f.count;
            if (done()) break;
            std::this_thread::sleep_for(3ms);
        } while (Clock::now() < giveUp);
        return f;
    }
    Frames untilAnswered() {
        return runUntil([this] { return p.http->pending() == 0; });
    }
    void openList() {
        press(*select->stagesBtn);
        ASSERT_TRUE(list->visible);
        untilAnswered();
    }
    std::vector<Row> rows() const {
        std::vector<Row> v;
        for (const auto& r : list->listItems) v.push_back({r.id, r.name, r.user, r.y});
        return v;
    }
    // The rows made as nodes and in use, as they show.
    std::vector<Row> shown() const {
        std::vector<Row> v;
        for (const auto& r : list->shownRows()) {
            if (r->visible) v.push_back({r->id, r->txtStageName.text, r->txtUserName.text, r->y});
        }
        return v;
    }
    StageListItem& shownRow(const std::string& id) {
        for (const auto& r : list->shownRows()) {
            if (r->visible && r->id == id) return *r;
        }
        throw std::runtime_error("no row " + id + " in sight");
    }
    nlohmann::json progress() const { return main->settingsStore->data.value("progress", nlohmann::json()); }
    // The list as the player sees it: the select screen with the panel open over it.
    bool listShown() const { return select->visible && list->visible && select->parent() == main && !main->engine; }
    RecordingAudio& audio() { return static_cast<RecordingAudio&>(*p.audio); }
};

// Plays the keys on the running stage until it ends; whether it was won.
bool playToTheEnd(Game& g, std::vector<Hold> holds) {
    if (!g.main->engine) return false;
    bool won = false, ended = false;
    Connection c = g.main->engine->ended.connect([&](bool w, const std::string&) { won = w, ended = true; });
    KeyScript script(std::move(holds));
    for (int f = 0; f < 3000 && !ended; ++f) {
        script.step(g.p.root);
        g.p.runFrame();
    }
    g.p.releaseDeferred();
    return ended && won;
}

// A stage server of the test's own on a free loopback port, for replies a real one never
// sends. Each case serves under a path of its own: the game's base address may carry a path.
struct FakeServer {
    httplib::Server http;
    int port = 0;
    std::thread serving;
    // Holds the requests that are never answered until the test ends.
    std::mutex m;
    std::condition_variable cv;
    bool released = false, letGo = false;
    std::atomic<std::size_t> sent{0};  // the bytes of the endless reply written so far

    FakeServer() { port = http.bind_to_any_port("127.0.0.1"); }
    ~FakeServer() {
        {
            std::lock_guard<std::mutex> lock(m);
            released = true;
        }
        cv.notify_all();
        http.stop();
        if (serving.joinable()) serving.join();
    }
    // The listing and the stage requests under /NAME answered by `reply`; the base address.
    std::string serve(std::string name, httplib::Server::Handler reply) {
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
        }
        http.Get("/" + name + "/halvo/php/getpublishedstages.php", reply);
        http.Get("/" + name + "/halvo/php/getpublishedstage.php", reply);
        return "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    }
    void start() {
        serving = std::thread([this] { http.listen_after_bind(); });
        for (int i = 0; i < 400 && !http.is_running(); ++i) std::this_thread::sleep_for(5ms);
    }

    static httplib::Server::Handler text(std::string body, int status = 200) {
        return [body, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/plain");
        };
    }
    // Reads the request, then says nothing until the test ends.
    httplib::Server::Handler silent() {
        return [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, 60s, [this] { return released; });
            res.status = 204;
        };
    }
    // Answers `body` once the test lets it go.
    httplib::Server::Handler held(std::string body) {
        return [this, body](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, 60s, [this] { return letGo || released; });
            res.set_content(body, "text/plain");
        };
    }
    void letThemGo() {
        {
            std::lock_guard<std::mutex> lock(m);
            letGo = true;
        }
        cv.notify_all();
    }
    // One byte every 50 ms, chunked.
    static httplib::Server::Handler trickle(std::string body) {
        return [body](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(50ms);
                return sink.write(body.data() + offset, 1);
            });
        };
    }
    // 100 MB, made as it is sent.
    httplib::Server::Handler endless() {
        return [this](const httplib::Request&, httplib::Response& res) {
            constexpr std::size_t SIZE = 100'000'000;
            res.set_content_provider(SIZE, "text/plain", [this](std::size_t, std::size_t length, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                std::size_t n = std::min(length, block.size());
                if (!sink.write(block.data(), n)) return false;
                sent += n;
                return true;
            });
        };
    }
};

struct PublishedStages : ::testing::Test {
    FakeServer fake;
    std::unique_ptr<Game> game;

    // The fake's routes are all set: it starts, and the game with it.
    Game& play(const std::string& stageServer) {
        fake.start();
        game = std::make_unique<Game>(stageServer);
        return *game;
    }
    void TearDown() override { game.reset(); }
};

TEST_F(PublishedStages, AListingIsLaidOutByPieceNumberAnEmptyPieceKeepingItsPlace) {
    std::mutex m;
    std::string listing;
    std::string base = fake.serve("list", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m);
        res.set_content(listing, "text/plain");
    });
    Game& g = play(base);
    struct Case {
        const char* reply;
        std::vector<Row> rows;
        const char* saying;
    } cases[] = {
        {"a,First,Ann|b,Second,Bo", {{"a", "First", "Ann", 20}, {"b", "Second", "Bo", 65}}, ""},
        {"a,First,Ann||c,Third,Cy", {{"a", "First", "Ann", 20}, {"c", "Third", "Cy", 110}}, ""},
        {"", {}, NOSTAGES},
        {"|b,Second,Bo", {{"b", "Second", "Bo", 65}}, ""},
        {"|", {}, NOSTAGES},
        // Missing fields are empty; a record's fourth field is not part of its author.
        {"d|e,Only a name|f,Name,Fay,extra", {{"d", "", "", 20}, {"e", "Only a name", "", 65}, {"f", "Name", "Fay", 110}}, ""},
    };
    bool opened = false;
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(m);
            listing = c.reply;
        }
        // The first through the stages button, as the player opens the list; then as each
        // opening asks again.
        if (!opened) g.openList(), opened = true;
        else g.list->getStages(), g.untilAnswered();
        EXPECT_FALSE(g.list->loading());
        EXPECT_EQ(g.rows(), c.rows) << c.reply;
        EXPECT_EQ(g.list->saying(), c.saying) << c.reply;
        std::vector<Row> labelled;
        for (const Row& r : c.rows) labelled.push_back({r.id, r.name, r.user.empty() ? "" : "by " + r.user, r.y});
        EXPECT_EQ(g.shown(), labelled) << c.reply;
    }
}

TEST_F(PublishedStages, AnEscapedStagePlaysAsItsTextAndAWinGoesBackToTheList) {
    const std::string stage = dataFile("stage01.xml");
    std::string escaped;
    for (char ch : stage) escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    ASSERT_NE(escaped, stage);
    // The id as the listing gave it, whatever it holds, is the one asked for.
    const std::string id = "s 1&id=2#?%";
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text(id + ",Escaped,Ann|s2,Other,Bo"));
    fake.http.Get("/halvo/php/getpublishedstage.php", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_param_value("id") == id ? escaped : "", "text/plain");
    });
    Game& g = play("http://127.0.0.1:" + std::to_string(fake.port));
    g.select->openStages(3);
    const nlohmann::json progress = g.progress();
    g.openList();
    const std::vector<Row> rows = g.rows();
    ASSERT_EQ(rows.size(), 2u) << g.list->saying();

    g.press(*g.shownRow(id).btnPlay);
    g.untilAnswered();
    ASSERT_NE(g.main->engine, nullptr) << g.list->saying();
    EXPECT_EQ(g.main->engine->stageNum, "published_" + id);
    EXPECT_EQ(g.main->publishedXML, stage);
    StageDescription unescaped;
    std::string error;
    ASSERT_TRUE(readStageText(stage, unescaped, error)) << error;
    EXPECT_TRUE(g.main->engine->describe() == unescaped);
    EXPECT_FALSE(g.select->visible);

    g.audio().log.clear();
    ASSERT_TRUE(playToTheEnd(g, solution("stage01.inputs"))) << "stage 1's solution wins it";
    EXPECT_TRUE(g.listShown());
    EXPECT_EQ(g.rows(), rows);
    // No numbered stage follows, none starts later, and the stage's music goes on.
    g.runUntil([] { return false; }, 300ms);
    EXPECT_EQ(g.main->engine, nullptr);
    EXPECT_EQ(g.progress(), progress);
    EXPECT_EQ(SoundControl::mus, "game1");
    for (const auto& e : g.audio().log) EXPECT_FALSE(e.music) << (e.start ? "started " : "stopped ") << e.id;
}

TEST_F(PublishedStages, TwoPlaysBeforeEitherReplyEachStartAsTheyComeUnderTheSecondKey) {
    // Which reply is held back: it comes second, and its stage is the one left running.
    const std::string held[] = {"a", "b"};
    std::vector<std::string> bases;
    for (const std::string& slow : held) {
        bases.push_back(fake.serve("slow-" + slow, [slow](const httplib::Request& req, httplib::Response& res) {
            if (req.path.ends_with("getpublishedstages.php")) return res.set_content("a,A,Ann|b,B,Bo", "text/plain");
            std::string id = req.get_param_value("id");
            if (id == slow) std::this_thread::sleep_for(400ms);
            res.set_content(smallStage(id == "a" ? 2 : 3), "text/plain");
        }));
    }
    fake.start();
    for (std::size_t k = 0; k < std::size(held); ++k) {
        const std::string& slow = held[k];
        SCOPED_TRACE("held back: " + slow);
        Game g(bases[k]);
        g.openList();
        g.press(*g.shownRow("a").btnPlay);
        g.press(*g.shownRow("b").btnPlay);
        EXPECT_EQ(g.p.http->pending(), 2u);
        // Every stage started, in order: its gate and its key.
        std::vector<std::pair<double, std::string>> started;
        HalvosEngine* last = nullptr;
        g.runUntil([&] {
            if (g.main->engine && g.main->engine != last) {
                last = g.main->engine;
                started.emplace_back(last->describe().gate.x, last->stageNum);
            }
            return g.p.http->pending() == 0;
        });
        double fastGate = slow == "a" ? 3 : 2, slowGate = slow == "a" ? 2 : 3;
        EXPECT_EQ(started, (std::vector<std::pair<double, std::string>>{{fastGate, "published_b"}, {slowGate, "published_b"}}));
        ASSERT_NE(g.main->engine, nullptr);
        EXPECT_EQ(g.main->engine->describe().gate.x, slowGate);
    }
}

TEST_F(PublishedStages, AStageWhoseListWasClosedStillStartsAndEndsOnTheSelectScreen) {
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text("a,A,Ann"));
    fake.http.Get("/halvo/php/getpublishedstage.php", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(200ms);
        res.set_content(smallStage(2), "text/plain");
    });
    Game& g = play("http://127.0.0.1:" + std::to_string(fake.port));
    g.openList();
    g.press(*g.shownRow("a").btnPlay);
    g.press(*g.list->btnBack);
    EXPECT_FALSE(g.list->visible);
    g.untilAnswered();
    ASSERT_NE(g.main->engine, nullptr) << g.list->saying();
    EXPECT_EQ(g.main->engine->stageNum, "published_a");
    EXPECT_FALSE(g.select->visible);

    // Given up with Backspace.
    KeyEvent back{keycode::BACKSPACE};
    g.p.root.dispatchKeyDown(back);
    g.p.root.dispatchKeyUp(back);
    g.runUntil([&] { return !g.main->engine; }, 2s);
    EXPECT_EQ(g.main->engine, nullptr);
    EXPECT_TRUE(g.select->visible);
    EXPECT_FALSE(g.list->visible);
    EXPECT_TRUE(g.select->stagesBtn->visible && g.select->stagesLayer->visible) << "the select screen's buttons";
}

TEST_F(PublishedStages, AStageThatComesDuringATestPlayIsNotTakenForTheTest) {
    // Play pressed on a slow server, the list closed, and stage 2 opened in the editor and
    // tested before the reply comes: the published stage starts, and it is not the test.
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text("p,Pub,Ann"));
    fake.http.Get("/halvo/php/getpublishedstage.php", fake.held(dataFile("stage01.xml")));
    Game& g = play("http://127.0.0.1:" + std::to_string(fake.port));
    g.openList();
    g.press(*g.shownRow("p").btnPlay);
    g.press(*g.list->btnBack);
    g.main->stageSelected(2, true);
    ASSERT_NE(g.main->editorMode, nullptr);
    g.press(*g.main->editorMode->edwin->btnTest);
    ASSERT_NE(g.main->engine, nullptr);
    ASSERT_EQ(g.main->editorMode, nullptr) << "the test play runs";
    fake.letThemGo();
    g.untilAnswered();
    ASSERT_NE(g.main->engine, nullptr);
    ASSERT_EQ(g.main->engine->stageNum, "published_p");
    ASSERT_TRUE(playToTheEnd(g, solution("stage01.inputs")));

    // Stage 1's keys won the published stage: they prove nothing about stage 2.
    std::string xml, inputs;
    int64_t seed = 0;
    EXPECT_NE(g.main->publishableProof("2", xml, inputs, seed), "") << "stage 2 is publishable with the keys " << inputs;
    // A published stage ends on the select screen.
    EXPECT_EQ(g.main->editorMode, nullptr);
    EXPECT_TRUE(g.select->visible);
}

TEST_F(PublishedStages, AListingThatComesAfterTheShellIsGoneTouchesNothing) {
    // A shell rebuilt on the same platform, as a headless tool or a test does: the old shell's
    // listing, asked for on opening its list, is answered after it is gone. Freed memory is
    // touched quietly unless the build has the address sanitizer (HALVO_SANITIZE), so the
    // game runs in a child process of its own, which must end normally.
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text("a,A,Ann"));
    fake.start();
    const std::string address = "http://127.0.0.1:" + std::to_string(fake.port);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Game g(address);
            g.press(*g.select->stagesBtn);
            g.p.root.removeChild(g.wrapper.get());
            g.wrapper.reset();
            g.p.releaseDeferred();
            g.untilAnswered();
            std::_Exit(g.p.http->pending() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// What the game must get through from a stage server that misbehaves, in a listing or a
// stage: the frames keep coming on time, the rows stay as they were unless a listing came,
// nothing starts that should not, and progress is untouched.
struct Hostile {
    const char* name;
    // The reply, served under the case's name; none: nobody listens on the port.
    std::function<httplib::Server::Handler(FakeServer&)> reply;
};

// Where each case is served: its reply under its name, or a port nobody listens on.
template <typename Cases>
std::vector<std::string> addressesOf(FakeServer& fake, const Cases& cases) {
    std::vector<std::string> bases;
    for (const auto& c : cases) {
        bases.push_back(c.hostile.reply ? fake.serve(c.hostile.name, c.hostile.reply(fake))
                                        : "http://127.0.0.1:" + std::to_string(closedPort()));
    }
    return bases;
}

std::string manyRows(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "|r" : "r") + std::to_string(i) + ",Stage " + std::to_string(i) + ",u";
    return s;
}

std::string manyPieces(int n) {
    std::string s = "<stage><blocks>";
    for (int i = 0; i < n; ++i) s += "<b x=\"" + std::to_string(i % 1000) + "\" />";
    return s + "</blocks><gate x=\"1\" y=\"-1\" /></stage>";
}

const std::string KEPT = "k1,Kept,Kim|k2,Also kept,Al";
const std::vector<Row> KEPTROWS{{"k1", "Kept", "Kim", 20}, {"k2", "Also kept", "Al", 65}};

TEST_F(PublishedStages, HostileListingsKeepTheFramesComingAndTheRowsAsTheyWere) {
    struct Case {
        Hostile hostile;
        std::vector<Row> rows;  // the rows after it; KEPTROWS when it failed
        const char* saying;
        const char* logged = "";  // what the console says of it
    };
    auto text = [](std::string body, int status = 200) {
        return [=](FakeServer&) { return FakeServer::text(body, status); };
    };
    const Case cases[] = {
        {{"nobody listens", nullptr}, KEPTROWS, LISTINGFAILED, "Couldn't connect"},
        {{"never answers", [](FakeServer& f) { return f.silent(); }}, KEPTROWS, LISTINGFAILED, "timed out"},
        {{"a 500", text("x,Failed,Eve", 500)}, KEPTROWS, LISTINGFAILED, "status 500"},
        {{"100 MB", [](FakeServer& f) { return f.endless(); }}, KEPTROWS, LISTINGFAILED, "larger than 4 MiB"},
        {{"a slow trickle", [](FakeServer&) { return FakeServer::trickle("t,Slow,Sam|u,Drip,Dee"); }},
         {{"t", "Slow", "Sam", 20}, {"u", "Drip", "Dee", 65}}, ""},
        {{"invalid UTF-8", text("v,\xff\xfe name,\xc3(|w,ok\xe2\x82,\xed\xa0\x80")},
         {{"v", "\xff\xfe name", "\xc3(", 20}, {"w", "ok\xe2\x82", "\xed\xa0\x80", 65}}, ""},
    };
    std::vector<std::string> bases = addressesOf(fake, cases);
    Game& g = play(bases[0]);
    g.select->openStages(5);
    const nlohmann::json progress = g.progress();
    g.press(*g.select->stagesBtn);
    g.untilAnswered();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.hostile.name);
        g.list->loadedStages(KEPT);
        g.console.str("");
        g.main->stageServer = bases[i];
        g.list->getStages();
        Frames f = g.runUntil([&] { return !g.list->loading(); });
        EXPECT_FALSE(g.list->loading());
        EXPECT_TRUE(onTime(f));
        EXPECT_EQ(g.rows(), c.rows);
        EXPECT_EQ(g.list->saying(), c.saying);
        EXPECT_NE(g.console.str().find(c.logged), std::string::npos) << g.console.str();
        EXPECT_TRUE(g.listShown());
        EXPECT_EQ(g.progress(), progress);
        if (std::string(c.hostile.name) == "never answers") {
            EXPECT_GE(f.count, 100) << "the frames kept coming while it waited";
        }
    }
    // The endless reply: the client stopped taking it at its bound, so the server stopped
    // sending not far past it.
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(fake.sent.load(), 0u);
    EXPECT_LT(fake.sent.load(), 4 * HttpClient::MAXREPLY);
}

TEST_F(PublishedStages, AListingOfAHundredThousandRowsIsKeptWholeAndMakesOnlyTheRowsInSight) {
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text(manyRows(100'000)));
    Game& g = play("http://127.0.0.1:" + std::to_string(fake.port));
    g.press(*g.select->stagesBtn);
    Frames f = g.untilAnswered();
    EXPECT_TRUE(onTime(f));
    ASSERT_EQ(g.list->listItems.size(), 100'000u) << g.list->saying();
    EXPECT_EQ(g.rows().back(), (Row{"r99999", "Stage 99999", "u", 20 + 45 * 99'999.0}));
    auto few = [&] { return g.list->shownRows().size() <= 20; };
    EXPECT_TRUE(few()) << g.list->shownRows().size();
    // Scrolled to the end: the last rows are made, and still only a few.
    g.list->scrollTo(1e12);
    Frames scrolled = g.runUntil([] { return true; });
    EXPECT_TRUE(onTime(scrolled));
    EXPECT_TRUE(few()) << g.list->shownRows().size();
    std::vector<Row> shown = g.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().id, "r99999");
}

TEST_F(PublishedStages, HostileStageRepliesLeaveTheListShownAndSaySo) {
    struct Case {
        Hostile hostile;
        const char* saying;
    };
    auto text = [](std::string body, int status = 200) {
        return [=](FakeServer&) { return FakeServer::text(body, status); };
    };
    const Case cases[] = {
        {{"nobody listens", nullptr}, NOANSWER},
        {{"a 500", text(smallStage(2), 500)}, UNREADABLE},
        {{"100 MB", [](FakeServer& f) { return f.endless(); }}, NOANSWER},
        {{"empty", text("")}, UNREADABLE},
        {{"only backslashes", text("\\\\\\")}, UNREADABLE},
        {{"not XML", text("<stage><blocks>")}, UNREADABLE},
        {{"a hundred thousand pieces", text(manyPieces(100'000))}, UNREADABLE},
    };
    std::vector<std::string> bases = addressesOf(fake, cases);
    Game& g = play(bases[0]);
    g.select->openStages(5);
    const nlohmann::json progress = g.progress();
    g.press(*g.select->stagesBtn);
    g.untilAnswered();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.hostile.name);
        g.list->loadedStages(KEPT);
        g.main->stageServer = bases[i];
        g.press(*g.shownRow("k2").btnPlay);
        Frames f = g.untilAnswered();
        EXPECT_TRUE(onTime(f));
        EXPECT_TRUE(g.listShown());
        EXPECT_EQ(g.rows(), KEPTROWS);
        EXPECT_EQ(g.list->saying(), c.saying);
        EXPECT_EQ(g.progress(), progress);
    }
}

TEST_F(PublishedStages, InvalidUtf8WhereTheReaderDoesNotLookStillPlays) {
    // Bytes that are not UTF-8 in a comment and in an attribute nothing reads.
    const std::string stage = "<stage note=\"\xff\xc3(\"><!-- \xed\xa0\x80 --><blocks><b x=\"-5\" y=\"0\" sx=\"10\" "
                              "sy=\"1\" /></blocks><gate x=\"2\" y=\"-1\" /></stage>";
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text("a,A,Ann"));
    fake.http.Get("/halvo/php/getpublishedstage.php", FakeServer::text(stage));
    Game& g = play("http://127.0.0.1:" + std::to_string(fake.port));
    g.openList();
    g.press(*g.shownRow("a").btnPlay);
    Frames f = g.untilAnswered();
    EXPECT_TRUE(onTime(f));
    ASSERT_NE(g.main->engine, nullptr) << g.list->saying();
    EXPECT_EQ(g.main->publishedXML, stage);
    EXPECT_EQ(g.main->engine->describe().gate.x, 2);
    // Its frames run as any stage's.
    Frames playing = g.runUntil([] { return false; }, 500ms);
    EXPECT_TRUE(onTime(playing));
}

// The real stage server, in this process, over an SQLite file of its own.
struct RealServer {
    TempDir dir;
    std::unique_ptr<server::StageDb> db;
    std::unique_ptr<server::StageServer> http;
    std::thread serving;

    RealServer() {
        std::string error;
        db = server::StageDb::open(dir.path() + "/stages.sqlite", error);
        EXPECT_NE(db, nullptr) << error;
        server::ServerSettings settings;
        settings.port = 0;
        settings.publishesPerMinute = 1000;
        http = std::make_unique<server::StageServer>(*db, settings);
        EXPECT_TRUE(http->bind(error)) << error;
        serving = std::thread([this] { http->run(); });
    }
    ~RealServer() {
        http->stop();
        serving.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(http->port()); }
};

TEST(PublishedStagesServer, PublishedFoundPlayedFromTheListWonAndTakenDown) {
    RealServer real;
    Game g(real.address());
    server::PublishForm form = server::winningForm("First steps", "Ada");
    std::string id, refusal;
    bool answered = false;
    g.main->publishStage(form.name, form.user, form.xml, form.inputs, 1, [&](const std::string& i, const std::string& why) {
        answered = true, id = i, refusal = why;
    });
    g.untilAnswered();
    ASSERT_TRUE(answered);
    ASSERT_FALSE(id.empty()) << refusal;
    EXPECT_TRUE(g.main->ownsPublished(id));

    g.openList();
    EXPECT_EQ(g.rows(), (std::vector<Row>{{id, "First steps", "Ada", 20}})) << g.list->saying();
    StageListItem& row = g.shownRow(id);
    EXPECT_TRUE(row.btnTakeDown->visible) << "published from here";
    g.press(*row.btnPlay);
    g.untilAnswered();
    ASSERT_NE(g.main->engine, nullptr) << g.list->saying();
    EXPECT_EQ(g.main->engine->stageNum, "published_" + id);
    EXPECT_EQ(g.main->publishedXML, form.xml);
    ASSERT_TRUE(playToTheEnd(g, solution("stage01.inputs")));
    EXPECT_TRUE(g.listShown());
    EXPECT_EQ(g.rows().size(), 1u);

    bool removed = false;
    std::string why = "not answered";
    g.main->takeDownPublished(id, [&](bool gone, const std::string& w) { removed = gone, why = w; });
    g.untilAnswered();
    EXPECT_TRUE(removed) << why;
    EXPECT_FALSE(g.main->ownsPublished(id));
    g.list->getStages();
    g.untilAnswered();
    EXPECT_TRUE(g.rows().empty());
    EXPECT_EQ(g.list->saying(), NOSTAGES);
}

// `halvo-sim published`, run as a script runs it.
struct SimRun {
    int status = -1;
    std::string out, err;
};

SimRun sim(const std::string& args, const std::string& env = "") {
    static int n = 0;
    std::string errFile = (std::filesystem::temp_directory_path() /
                           ("halvo_published_" + std::to_string(getpid()) + "_" + std::to_string(n++) + ".err"))
                              .string();
    test::CommandResult c = test::runCommand(env + " " + HALVO_SIM_PATH + " published " + args + " 2>" + errFile);
    SimRun r{c.status, c.out, readFile(errFile)};
    std::filesystem::remove(errFile);
    return r;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST(PublishedCommand, PublishesListsGetsAndRemovesOnTheRealServer) {
    RealServer real;
    TempDir files;
    const std::string server = " --server " + real.address();
    // A backslash where the stage text may hold one: the game drops it, and so does get.
    std::string stage = dataFile("stage01.xml");
    std::string withBackslash = "<stage><!-- C:\\stages\\one -->" + stage.substr(std::string("<stage>").size());
    std::string xml = files.path() + "/one.xml", inputs = files.path() + "/one.inputs",
                loser = files.path() + "/lose.inputs";
    std::ofstream(xml, std::ios::binary) << withBackslash;
    std::ofstream(inputs, std::ios::binary) << dataFile("stage01.inputs");
    std::ofstream(loser, std::ios::binary) << "30 L\n";

    SimRun published = sim("publish " + xml + " " + inputs + " --name 'First steps' --user Ada --seed 1" + server);
    ASSERT_EQ(published.status, 0) << published.err;
    auto answer = nlohmann::json::parse(published.out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << published.out;
    const std::string id = answer.value("id", ""), token = answer.value("token", "");
    EXPECT_EQ(id.size(), 10u);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(published.out, answer.dump() + "\n");
    EXPECT_EQ(real.db->count(), 1);

    SimRun refused = sim("publish " + xml + " " + loser + " --name Lost --user Ada" + server);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "halvo-sim: the solution does not win the stage\n");

    // The address from the environment when no --server is given.
    SimRun listed = sim("list", "HALVO_STAGE_SERVER=" + quoted(real.address()));
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "{\"id\":\"" + id + "\",\"name\":\"First steps\",\"user\":\"Ada\",\"y\":20}\n");

    SimRun got = sim("get " + id + server);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "<stage><!-- C:stagesone -->" + stage.substr(std::string("<stage>").size()));
    SimRun unknown = sim("get nosuchstage" + server);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find(UNREADABLE), std::string::npos) << unknown.err;
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;

    SimRun wrongToken = sim("remove " + id + " 0123456789abcdef0123456789abcdef" + server);
    EXPECT_EQ(wrongToken.status, 1);
    EXPECT_EQ(real.db->count(), 1);
    SimRun removed = sim("remove " + id + " " + token + server);
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(real.db->count(), 0);
    SimRun empty = sim("list" + server);
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
}

TEST(PublishedCommand, PrintsWhatAServerOfItsOwnSendsAsTheGameTakesIt) {
    // What a real server never sends: bytes that are not UTF-8, an empty record, and a stage
    // whose quotes are escaped.
    FakeServer fake;
    fake.http.Get("/halvo/php/getpublishedstages.php", FakeServer::text("a,Bad \xff name,\xc3(||b,Fine,Bo"));
    fake.http.Get("/halvo/php/getpublishedstage.php", FakeServer::text("<stage><gate x=\\\"2\\\" y=\\\"-1\\\" /></stage>"));
    fake.start();
    const std::string server = " --server http://127.0.0.1:" + std::to_string(fake.port);
    SimRun listed = sim("list" + server);
    EXPECT_EQ(listed.status, 0) << listed.err;
    std::vector<nlohmann::json> lines;
    std::istringstream in(listed.out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_EQ(lines, (std::vector<nlohmann::json>{{{"id", "a"}, {"name", "Bad \xef\xbf\xbd name"}, {"user", "\xef\xbf\xbd("}, {"y", 20}},
                                                  {{"id", "b"}, {"name", "Fine"}, {"user", "Bo"}, {"y", 110}}}))
        << listed.out;
    SimRun got = sim("get a" + server);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "<stage><gate x=\"2\" y=\"-1\" /></stage>");
}

TEST(PublishedCommand, BadArgumentsExitTwoAndNoServerExitsOne) {
    TempDir files;
    std::string xml = files.path() + "/s.xml", inputs = files.path() + "/s.inputs";
    std::ofstream(xml) << dataFile("stage01.xml");
    std::ofstream(inputs) << dataFile("stage01.inputs");
    const std::string nobody = " --server http://127.0.0.1:" + std::to_string(closedPort());
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"", 2},
        {"frob", 2},
        {"list extra", 2},
        {"get", 2},
        {"remove id", 2},
        {"publish " + xml, 2},
        {"publish " + xml + " " + inputs + " --user U", 2},
        {"publish " + xml + " " + inputs + " --name N --user U --seed 1.5", 2},
        {"publish " + files.path() + "/missing.xml " + inputs + " --name N --user U", 2},
        {"get id --name N", 2},
        {"list --server", 2},
        {"list --server ''", 2},
        {"list --port 1", 2},
        {"list" + nobody, 1},
        {"get abc" + nobody, 1},
        {"publish " + xml + " " + inputs + " --name N --user U" + nobody, 1},
        {"remove abc 0123" + nobody, 1},
    };
    for (const auto& c : cases) {
        SimRun r = sim(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        if (c.status == 1) {
            EXPECT_NE(r.err.find(NOANSWER), std::string::npos) << c.args << ": " << r.err;
        }
    }
}

}  // namespace
}  // namespace halvo
