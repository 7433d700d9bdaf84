/*
 * Runs the stage server for real and talks to it over HTTP on the loopback, so requests pass
 * through routing, checks, storage and logging together. The fixture picks a database, opens it,
 * binds the server, runs it on a second thread and waits for it to answer; stopping undoes this in
 * reverse. The database's location outlives a stop, so a test can stop and start again on the same
 * data, with other settings if it likes. Tests judge mostly by HTTP answers, and look into the
 * database directly where an answer alone would not show what was stored.
 */
#include "server/stage_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/seed_dir.h"
#include "server/stage_db.h"
#include "server/server_test_support.h"

namespace halvo::server {
namespace {

namespace fs = std::filesystem;

// A stage server on a free loopback port over a real database of the store under test, and
// a client that speaks to it as the game would.
class StageServerTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        where = freshDatabase(GetParam(), dir);
        ASSERT_FALSE(where.empty());
        start();
    }
    // Runs even when SetUp failed an assertion, so stop must cope with a server that was never
    // made.
    void TearDown() override {
        stop();
    }

    // Also called by tests after stop: `where` is unchanged, so the same database is opened again.
    // The port and log of the settings passed in are overwritten.
    void start(ServerSettings settings = {}) {
        std::string error;
        db = StageDb::open(where, error);
        ASSERT_NE(db, nullptr) << error;
        settings.port = 0;
        settings.log = &log;
        // A test that publishes often would run into the default limit of ten a minute: the
        // refusal test alone sends 20. The limit is raised only when the caller left it at its
        // default and keepRateLimit is off.
        if (settings.publishesPerMinute == ServerSettings{}.publishesPerMinute && !keepRateLimit) {
            settings.publishesPerMinute = 1000;
        }
        server = std::make_unique<StageServer>(*db, settings);
        ASSERT_TRUE(server->bind(error)) << error;
        // The thread reaches the server through `this`, so the server must not be destroyed before
        // the thread is joined.
        thread = std::thread([this] { server->run(); });
        // Port 0 let the system choose, so the real port is known only after bind. The wait below
        // makes at most 200 tries, 5 ms apart, about a second of sleeping; running out is not
        // reported here but shows in the test's first request.
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        // Wait until it answers.
        for (int i = 0; i < 200 && !client->Get("/health"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void stop() {
        if (!server) return;
        // The order matters: run has to return before join can finish, and the database goes last
        // because the server was built on it.
        server->stop();
        thread.join();
        client.reset();
        server.reset();
        db.reset();
    }

    // Sends the five fields as an encoded form. The result is empty when no HTTP answer came,
    // which is why callers test it before reading a status.
    httplib::Result publish(const PublishForm& f) {
        httplib::Params p{{"name", f.name}, {"user", f.user}, {"xml", f.xml}, {"inputs", f.inputs}, {"seed", f.seed}};
        return client->Post(StageServer::PUBLISHPATH, p);
    }
    // Publishes and returns the answer's id and token.
    std::pair<std::string, std::string> published(const PublishForm& f) {
        // Uses EXPECT, not ASSERT, because ASSERT needs a function returning void. On failure both
        // strings are empty, so callers check the id before relying on it.
        auto r = publish(f);
        EXPECT_TRUE(r);
        if (!r) return {};
        EXPECT_EQ(r->status, 201) << r->body;
        // With exceptions off, a body that is not JSON gives a discarded value, which fails
        // is_object below instead of throwing.
        auto j = nlohmann::json::parse(r->body, nullptr, false);
        if (!j.is_object() || !j.contains("id")) return {};
        return {j["id"].get<std::string>(), j["token"].get<std::string>()};
    }
    // The query is appended as it stands, so it must bring its own question mark, as in
    // "?offset=200".
    std::string listing(const std::string& query = "") {
        auto r = client->Get(std::string(StageServer::LISTPATH) + query);
        EXPECT_TRUE(r);
        return r ? r->body : "";
    }
    // Passing the id as a parameter lets the client encode it, so quotes, spaces and newlines
    // reach the server intact.
    httplib::Result fetch(const std::string& id) {
        return client->Get(StageServer::STAGEPATH, httplib::Params{{"id", id}}, httplib::Headers{});
    }
    httplib::Result removal(const std::string& id, const std::string& token) {
        return client->Post(StageServer::REMOVEPATH, httplib::Params{{"id", id}, {"token", token}});
    }

    // Declared first and therefore destroyed last, after the members that may use files in it.
    TempDir dir;
    std::string where;
    std::unique_ptr<StageDb> db;
    std::unique_ptr<StageServer> server;
    std::unique_ptr<httplib::Client> client;
    std::thread thread;
    // Not cleared by start, so it gathers the lines of every server a test runs.
    std::ostringstream log;
    // Read only by start. SetUp has already started a server with the raised limit, so a test must
    // stop it, set this, and start again.
    bool keepRateLimit = false;
};

TEST_P(StageServerTest, PublishListFetchAndTakeDown) {
    PublishForm first = winningForm("First steps", "Ada");
    auto [id1, token1] = published(first);
    EXPECT_EQ(publish(winningForm("Second, not", "Bo"))->status, 400) << "a comma would break the listing";
    auto [id3, token3] = published(winningForm("Second", "Bo"));
    ASSERT_FALSE(id1.empty());
    EXPECT_EQ(token1.size(), 32u);
    EXPECT_NE(token1, token3);

    EXPECT_EQ(listing(), id3 + ",Second,Bo|" + id1 + ",First steps,Ada") << "newest first";
    auto r = fetch(id1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, first.xml);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*");

    // The token is stored only as a hash, and a wrong one takes nothing down.
    EXPECT_EQ(removal(id1, token3)->status, 403);
    // A real token with an unknown id gives 404, while a known id with a wrong token gives 403.
    EXPECT_EQ(removal("nosuchstage", token1)->status, 404);
    EXPECT_EQ(removal(id1, token1)->status, 200);
    EXPECT_EQ(removal(id1, token1)->status, 404) << "gone";
    auto gone = fetch(id1);
    EXPECT_EQ(gone->status, 404);
    EXPECT_EQ(gone->body, "");
    EXPECT_EQ(listing(), id3 + ",Second,Bo");

    // The log has a line a request, and never a token.
    EXPECT_NE(log.str().find("POST /halvo/php/publishstage.php 201"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("GET /halvo/php/getpublishedstage.php 404"), std::string::npos);
    EXPECT_EQ(log.str().find(token1), std::string::npos);
    EXPECT_EQ(log.str().find(token3), std::string::npos);
}

TEST_P(StageServerTest, TheListingComesInPagesOfTwoHundred) {
    // Put in straight, as checking 205 publishes would only repeat the case above.
    for (int i = 1; i <= 205; ++i) {
        // The last field rises with i, and the listing is expected to show the highest first.
        NewStage s{"s" + std::to_string(i), "n" + std::to_string(i), "u", "<stage><gate /></stage>", "", 1, "h", i};
        ASSERT_TRUE(db->publish(s));
    }
    // Splits on the bar; an empty body gives no rows at all.
    auto rows = [](const std::string& body) {
        std::vector<std::string> out;
        std::stringstream in(body);
        for (std::string row; std::getline(in, row, '|');) out.push_back(row);
        return out;
    };
    auto page = rows(listing());
    ASSERT_EQ(page.size(), 200u);
    EXPECT_EQ(page.front(), "s205,n205,u");
    // 205 down to 6 makes 200 rows, which leaves s5 to s1 for offset 200 and nothing for offset
    // 205.
    EXPECT_EQ(page.back(), "s6,n6,u");
    EXPECT_EQ(rows(listing("?offset=200")), (std::vector<std::string>{"s5,n5,u", "s4,n4,u", "s3,n3,u", "s2,n2,u", "s1,n1,u"}));
    EXPECT_EQ(listing("?offset=205"), "");
    EXPECT_EQ(rows(listing("?offset=-3")).size(), 200u) << "a bad offset is the first page";
    EXPECT_EQ(rows(listing("?offset=abc")).front(), "s205,n205,u");
}

TEST_P(StageServerTest, EachRefusalSaysWhyAndStoresNothing) {
    PublishForm ok = winningForm("A stage", "Ada");
    PublishForm noGate = ok;
    noGate.xml = "<stage><blocks><b x=\"-5\" y=\"0\" sx=\"10\" sy=\"1\" /></blocks></stage>";
    struct Case {
        const char* what;
        std::function<void(PublishForm&)> change;
        int status;
        const char* says;
    };
    // Each case spoils one thing in a form that would otherwise win, so the refusal can have only
    // that cause. Lengths sit just past their limits: 41 characters where 40 pass below, 36001
    // frames where 36000 is the most. Bad fields give 400, oversized input 413, and a stage or
    // solution that fails its check 422.
    const Case cases[] = {
        {"no name", [](PublishForm& f) { f.name = ""; }, 400, "name"},
        {"a name of spaces", [](PublishForm& f) { f.name = "   "; }, 400, "name"},
        {"a name of 41 characters", [](PublishForm& f) { f.name = std::string(41, 'a'); }, 400, "name"},
        {"a bar in the name", [](PublishForm& f) { f.name = "a|b"; }, 400, "name"},
        {"a newline in the name", [](PublishForm& f) { f.name = "a\nb"; }, 400, "name"},
        {"broken UTF-8 in the name", [](PublishForm& f) { f.name = "a\xC3"; }, 400, "name"},
        {"an overlong form in the name", [](PublishForm& f) { f.name = "\xC0\xAF"; }, 400, "name"},
        {"a comma in the author", [](PublishForm& f) { f.user = "a,b"; }, 400, "author"},
        {"an author of 25 characters", [](PublishForm& f) { f.user = std::string(25, 'u'); }, 400, "author"},
        {"a seed that is not a number", [](PublishForm& f) { f.seed = "x1"; }, 400, "seed"},
        {"a stage text over 256 KiB", [](PublishForm& f) { f.xml += std::string(256 * 1024, ' '); }, 413, "256 KiB"},
        {"a body over 1 MiB", [](PublishForm& f) { f.inputs = std::string(1100 * 1024, '-'); }, 413, "1 MiB"},
        {"a text that is not XML", [](PublishForm& f) { f.xml = "<stage><blocks>"; }, 422, "cannot be read"},
        {"a NUL in the stage text", [](PublishForm& f) { f.xml.insert(10, 1, '\0'); }, 422, "UTF-8"},
        {"broken UTF-8 in the solution", [](PublishForm& f) { f.inputs += "# \xFF\n"; }, 422, "UTF-8"},
        {"a stage without a gate", [&](PublishForm& f) { f.xml = noGate.xml; }, 422, "no gate"},
        {"a solution that loses", [](PublishForm& f) { f.inputs = "200 -"; }, 422, "the solution does not win the stage"},
        {"a solution that cannot be read", [](PublishForm& f) { f.inputs = "ten R"; }, 422, "solution cannot be read"},
        {"a solution over 36000 frames", [](PublishForm& f) { f.inputs = "36001 -"; }, 422, "36000"},
    };
    for (const Case& c : cases) {
        PublishForm f = ok;
        c.change(f);
        auto r = publish(f);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        auto j = nlohmann::json::parse(r->body, nullptr, false);
        ASSERT_TRUE(j.is_object() && j["error"].is_string()) << c.what << ": " << r->body;
        // Looks for a fragment only, so the wording around it may change.
        EXPECT_NE(j["error"].get<std::string>().find(c.says), std::string::npos) << c.what << ": " << r->body;
    }
    // Counted once after the loop: a single stored refusal would show here.
    EXPECT_EQ(db->count(), 0);
    EXPECT_EQ(listing(), "");
    // Names of any script and the most characters pass.
    EXPECT_FALSE(published(winningForm(std::string(40, 'x'), "Zoë Ångström 東京")).first.empty());
}

TEST_P(StageServerTest, ACheckPastItsTimeIsRefused) {
    stop();
    ServerSettings settings;
    settings.limits.budget = std::chrono::milliseconds(1);
    start(settings);
    PublishForm f = winningForm("Slow", "Ada");
    // 30000 stays under the cap of 36000 frames, so the time budget is what refuses it and not the
    // length.
    f.inputs = "30000 -";  // loses eventually, but the budget runs out first
    auto r = publish(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422);
    EXPECT_NE(r->body.find("the stage is too costly to check"), std::string::npos) << r->body;
}

TEST_P(StageServerTest, PublishesFromOneAddressAreLimitedToTenAMinute) {
    stop();
    keepRateLimit = true;
    start();
    PublishForm bad = winningForm("x", "y");
    bad.name = "";  // refused, yet every attempt counts: each costs the server a check
    for (int i = 0; i < 10; ++i) EXPECT_EQ(publish(bad)->status, 400) << i;
    // This form is valid and would get 201 by itself; 429 shows that the ten refused attempts used
    // up the allowance.
    auto r = publish(winningForm("x", "y"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    // atoi gives 0 for a missing header, which the lower bound then catches.
    int wait = std::atoi(r->get_header_value("Retry-After").c_str());
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 61);
    EXPECT_EQ(db->count(), 0);
}

TEST_P(StageServerTest, IdsAndFieldsAreTextAndNeverSql) {
    const std::string sly = "O'Brien \"x\"; DROP TABLE stages; --";
    // The name keeps within 40 characters, and neither text has a comma or a bar, so both pass the
    // field checks and reach the database.
    const std::string name = sly.substr(0, 40), user = "a'b\"c\\d%_;--";
    PublishForm form = winningForm(name, user);
    // The stage text and the solution carry such text too, where their readers skip it.
    form.xml.insert(form.xml.find("<stage>") + 7, "<!-- " + sly + " \\' -->");
    form.inputs = "# " + sly + "\n" + form.inputs;
    auto [id, token] = published(form);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(listing(), id + "," + name + "," + user);
    EXPECT_EQ(fetch(id)->body, form.xml);
    // Each id would match a row if it were spliced into SQL, used as a pattern, or trimmed, or
    // else it is empty or very long. The removals carry the real token, so only the id lookup can
    // turn them away.
    for (const std::string& other : {std::string("' OR '1'='1"), std::string("1 OR 1=1"), id + "' --", std::string("%"),
                                      std::string(""), std::string(5000, 'a'), id + "\n"}) {
        auto r = fetch(other);
        ASSERT_TRUE(r) << other;
        EXPECT_EQ(r->status, 404) << other;
        EXPECT_EQ(r->body, "") << other;
        EXPECT_EQ(removal(other, token)->status, 404) << other;
    }
    // Here the id is real and the token is the trick, so the answer is 403 and the stage stays.
    EXPECT_EQ(removal(id, "' OR '1'='1")->status, 403);
    EXPECT_EQ(db->count(), 1);
}

TEST_P(StageServerTest, ARestartKeepsEverything) {
    auto [id, token] = published(winningForm("Kept", "Ada"));
    std::string before = listing();
    // Closes the database as well, so what follows is read back from storage and not from memory.
    stop();
    start();
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(fetch(id)->status, 200);
    EXPECT_EQ(removal(id, token)->status, 200) << "the token still takes it down";
    auto health = client->Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok");
}

// Runs every TEST_P above once for each store listed; the seed test below is a plain TEST and runs
// once, on SQLite.
INSTANTIATE_TEST_SUITE_P(Stores, StageServerTest, ::testing::ValuesIn(storesToTest()), storeName);

}  // namespace
}  // namespace halvo::server

namespace halvo::server {
namespace {

// The stages a new server starts with each pass the checks every publish must pass.
TEST(SeedStages, EveryShippedSeedStageIsWonAndPublished) {
    TempDir dir;
    std::string error;
    auto db = StageDb::open(dir.path() + "/stages.sqlite", error);
    ASSERT_NE(db, nullptr) << error;
    std::ostringstream log;
    // Adding or removing a seed stage means changing both sixes. The listing asks for up to 10, so
    // a surplus stage would show too, and the empty log means that no seed was complained about.
    EXPECT_EQ(publishSeeds(*db, std::string(HALVO_SOURCE_DIR) + "/data/published", log), 6) << log.str();
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(db->list(0, 10).size(), 6u);
}

}  // namespace
}  // namespace halvo::server
