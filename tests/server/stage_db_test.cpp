// The stores of published stages, SQLite and PostgreSQL, through the same cases; then what only
// the PostgreSQL store has to do (reasons that keep the password out, a database that crashes
// and comes back), and the fixture that runs PostgreSQL for the tests.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/stage_db.h"
#include "server_test_support.h"
#include "temp_postgres.h"

namespace halvo::server {
namespace {

using Removal = StageDb::Removal;

NewStage stage(const std::string& id) {
    NewStage s;
    s.id = id;
    s.name = "name of " + id;
    s.user = "user of " + id;
    s.xml = "<stage>" + id + "</stage>";
    s.inputs = "R10";
    s.seed = 7;
    s.tokenHash = "hash of " + id;
    s.createdMs = 1700000000000;
    return s;
}

std::vector<std::string> idsOf(const std::vector<ListedStage>& listed) {
    std::vector<std::string> ids;
    for (const ListedStage& s : listed) ids.push_back(s.id);
    return ids;
}

class StageDbTest : public ::testing::TestWithParam<Store> {
protected:
    TempDir dir;
    std::string where;  // the test's own database

    void SetUp() override {
        where = freshDatabase(GetParam(), dir);
        ASSERT_FALSE(where.empty());
    }

    // Another empty database for the test, beside the first.
    std::string anotherDatabase() {
        static int made = 0;
        if (GetParam() == Store::sqlite) return dir.path() + "/another-" + std::to_string(++made) + ".sqlite";
        return freshDatabase(GetParam(), dir);
    }

    std::unique_ptr<StageDb> open() const {
        std::string error;
        std::unique_ptr<StageDb> db = StageDb::open(where, error);
        EXPECT_TRUE(db) << "cannot open " << where << ": " << error;
        return db;
    }

    // Runs SQL on the test's database behind the store's back, to make an old state.
    void execute(const std::string& sql) const {
        if (GetParam() == Store::postgres) {
            sharedPostgres().server->execute(where, sql);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(where.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        std::string why = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << why;
    }
};

TEST_P(StageDbTest, ListsNewestFirstInPages) {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->count(), 0);
    EXPECT_TRUE(db->list(0, 10).empty());
    for (const char* id : {"a", "b", "c", "d", "e"}) ASSERT_TRUE(db->publish(stage(id)));
    EXPECT_EQ(db->count(), 5);

    struct Page {
        int64_t offset, limit;
        std::vector<std::string> ids;
    };
    for (const Page& page : std::vector<Page>{{0, 10, {"e", "d", "c", "b", "a"}},
                                              {0, 2, {"e", "d"}},
                                              {2, 2, {"c", "b"}},
                                              {4, 2, {"a"}},
                                              {5, 2, {}},
                                              {1, 0, {}}}) {
        EXPECT_EQ(idsOf(db->list(page.offset, page.limit)), page.ids)
            << "offset " << page.offset << ", limit " << page.limit;
    }
    std::vector<ListedStage> newest = db->list(0, 1);
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].name, "name of e");
    EXPECT_EQ(newest[0].user, "user of e");
    EXPECT_EQ(db->stageText("c"), "<stage>c</stage>");
    EXPECT_EQ(db->stageText("f"), std::nullopt);
    EXPECT_TRUE(db->healthy());
}

TEST_P(StageDbTest, ATakenIdIsRefusedAndTheFirstStageKept) {
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->publish(stage("x")));
    NewStage other = stage("other");
    other.id = "x";
    EXPECT_FALSE(db->publish(other));
    EXPECT_EQ(db->count(), 1);
    EXPECT_EQ(db->stageText("x"), "<stage>x</stage>");
    EXPECT_EQ(db->remove("x", other.tokenHash), Removal::wrongToken) << "the refused stage's token has no power";
    // The store stays usable after the refusal (no transaction left open, no statement stuck).
    EXPECT_TRUE(db->publish(stage("y")));
    EXPECT_EQ(idsOf(db->list(0, 10)), (std::vector<std::string>{"y", "x"}));
}

TEST_P(StageDbTest, RemoveTakesOnlyTheRightTokenHash) {
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->publish(stage("keep")));
    ASSERT_TRUE(db->publish(stage("drop")));
    struct Step {
        const char* id;
        std::string tokenHash;
        Removal expected;
    };
    for (const Step& step : std::vector<Step>{{"nothing", "hash of nothing", Removal::unknown},
                                              {"drop", "hash of keep", Removal::wrongToken},
                                              {"drop", "", Removal::wrongToken},
                                              {"drop", "hash of drop ", Removal::wrongToken},
                                              {"drop", "hash of drop", Removal::removed},
                                              {"drop", "hash of drop", Removal::unknown},
                                              {"drop", "hash of keep", Removal::unknown}}) {
        EXPECT_EQ(db->remove(step.id, step.tokenHash), step.expected)
            << step.id << " with '" << step.tokenHash << "'";
    }
    EXPECT_EQ(db->stageText("drop"), std::nullopt);
    EXPECT_EQ(idsOf(db->list(0, 10)), std::vector<std::string>{"keep"});
    EXPECT_EQ(db->count(), 1);
}

// Every field is stored and given back byte for byte, whatever it holds: each text goes in
// each field, with a mark per field so that fields swapped would show.
TEST_P(StageDbTest, TextsRoundTripExactly) {
    auto db = open();
    ASSERT_TRUE(db);
    const std::vector<std::string> texts = {
        "it's",
        "''",
        "back\\slash\\",
        "'; DROP TABLE stages; --",
        "\"; DELETE FROM stages; /*",
        "%",
        "_",
        "%_ LIKE *?",
        "$1 $$ ?1 :name @x",
        "tab\there\nnew line\r\nend",
        std::string("\x01\x02\x1f\x7f control"),
        "ünïcödé ✓ 漢字 🎮 \u200b",
        "  spaced  ",
        "",
    };
    std::vector<std::string> ids;
    for (const std::string& text : texts) {
        NewStage s;
        s.id = text;
        s.name = text + "|name";
        s.user = text + "|user";
        s.xml = text + "|xml";
        s.inputs = text + "|inputs";
        s.seed = -9223372036854775807 - 1;
        s.tokenHash = text + "|hash";
        s.createdMs = 9223372036854775807;
        ASSERT_TRUE(db->publish(s)) << "'" << text << "'";
        ids.insert(ids.begin(), text);
    }
    // A large stage text, all byte values of UTF-8 text in it.
    std::string large;
    for (int i = 0; large.size() < 1 << 20; ++i) {
        large += "<b x='" + std::to_string(i) + "'/>\"\\%_\x01é漢🎮\n";
    }
    NewStage big = stage("big");
    big.xml = large;
    ASSERT_TRUE(db->publish(big));

    EXPECT_EQ(db->count(), int64_t(texts.size()) + 1);
    EXPECT_EQ(db->stageText("big"), large);
    std::vector<ListedStage> listed = db->list(1, 100);
    ASSERT_EQ(idsOf(listed), ids);
    for (const ListedStage& s : listed) {
        EXPECT_EQ(s.name, s.id + "|name");
        EXPECT_EQ(s.user, s.id + "|user");
        EXPECT_EQ(db->stageText(s.id), s.id + "|xml") << "'" << s.id << "'";
    }
    // Ids compare as text, not as patterns.
    EXPECT_EQ(db->stageText("%%"), std::nullopt);
    EXPECT_EQ(db->remove("i%", "%"), Removal::unknown);
    EXPECT_EQ(db->remove("%", "%"), Removal::wrongToken);
    for (const std::string& text : texts) {
        EXPECT_EQ(db->remove(text, text + "|hash"), Removal::removed) << "'" << text << "'";
    }
    EXPECT_EQ(idsOf(db->list(0, 100)), std::vector<std::string>{"big"});
}

TEST_P(StageDbTest, AReopenedDatabaseKeepsEverything) {
    {
        auto db = open();
        ASSERT_TRUE(db);
        for (const char* id : {"one", "two", "three"}) ASSERT_TRUE(db->publish(stage(id)));
    }
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->schemaVersion(), StageDb::SCHEMAVERSION);
    EXPECT_EQ(db->count(), 3);
    EXPECT_EQ(idsOf(db->list(0, 10)), (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_EQ(db->stageText("two"), "<stage>two</stage>");
    EXPECT_FALSE(db->publish(stage("one")));
    EXPECT_EQ(db->remove("one", "hash of one"), Removal::removed);
    // The order of publishing goes on after the reopen: a new stage is the newest.
    ASSERT_TRUE(db->publish(stage("four")));
    EXPECT_EQ(idsOf(db->list(0, 10)), (std::vector<std::string>{"four", "three", "two"}));
}

// Two server instances on one database.
TEST_P(StageDbTest, TwoInstancesSeeEachOthersStages) {
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->publish(stage("from first")));
    ASSERT_TRUE(second->publish(stage("from second")));
    EXPECT_FALSE(second->publish(stage("from first")));
    for (StageDb* db : {first.get(), second.get()}) {
        EXPECT_EQ(idsOf(db->list(0, 10)), (std::vector<std::string>{"from second", "from first"}));
        EXPECT_EQ(db->stageText("from first"), "<stage>from first</stage>");
    }
    EXPECT_EQ(first->remove("from second", "hash of from second"), Removal::removed);
    EXPECT_EQ(second->stageText("from second"), std::nullopt);
    EXPECT_EQ(second->remove("from second", "hash of from second"), Removal::unknown);
}

// The HTTP workers call at once: every publish is stored, and of those that race for one id
// exactly one wins.
TEST_P(StageDbTest, PublishesFromManyThreadsAreAllStored) {
    auto db = open();
    ASSERT_TRUE(db);
    constexpr int THREADS = 12, EACH = 15;
    std::atomic<int> wonShared{0}, refused{0}, failures{0};
    std::latch go(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            go.arrive_and_wait();
            try {
                for (int i = 0; i < EACH; ++i) {
                    std::string id = "t" + std::to_string(t) + "-" + std::to_string(i);
                    if (!db->publish(stage(id))) ++refused;
                    if (db->stageText(id) != stage(id).xml) ++failures;
                    if (db->list(0, 5).empty()) ++failures;
                }
                if (db->publish(stage("shared"))) ++wonShared;
            } catch (const DbError& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(wonShared, 1);
    EXPECT_EQ(db->count(), THREADS * EACH + 1);
    std::vector<std::string> ids = idsOf(db->list(0, 1000));
    EXPECT_EQ(ids.size(), size_t(THREADS * EACH + 1));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

// Several instances starting together on a new database: one makes the schema, and all of
// them open on it.
TEST_P(StageDbTest, InstancesStartingAtOnceMakeOneSchema) {
    constexpr int INSTANCES = 6;
    std::vector<std::unique_ptr<StageDb>> dbs(INSTANCES);
    std::vector<std::string> errors(INSTANCES);
    std::latch go(INSTANCES);
    std::vector<std::thread> threads;
    for (int i = 0; i < INSTANCES; ++i) {
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            dbs[i] = StageDb::open(where, errors[i]);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < INSTANCES; ++i) {
        ASSERT_TRUE(dbs[i]) << errors[i];
        EXPECT_EQ(dbs[i]->schemaVersion(), StageDb::SCHEMAVERSION);
    }
    ASSERT_TRUE(dbs[0]->publish(stage("only")));
    for (auto& db : dbs) EXPECT_EQ(idsOf(db->list(0, 10)), std::vector<std::string>{"only"});
}

// A database of an older program is brought to the current schema at open, once.
TEST_P(StageDbTest, OldDatabasesAreBroughtUpToDate) {
    struct Old {
        const char* what;
        const char* sql;
    };
    for (const Old& old : {Old{"nothing in it", ""},
                           Old{"the version at 0", "CREATE TABLE schema_version (version INTEGER NOT NULL);"
                                                   "INSERT INTO schema_version (version) VALUES (0);"}}) {
        SCOPED_TRACE(old.what);
        where = anotherDatabase();
        if (*old.sql) execute(old.sql);
        {
            auto db = open();
            ASSERT_TRUE(db);
            EXPECT_EQ(db->schemaVersion(), StageDb::SCHEMAVERSION);
            ASSERT_TRUE(db->publish(stage("after")));
        }
        auto db = open();
        ASSERT_TRUE(db);
        EXPECT_EQ(db->schemaVersion(), StageDb::SCHEMAVERSION);
        EXPECT_EQ(idsOf(db->list(0, 10)), std::vector<std::string>{"after"})
            << "a second open migrates nothing again";
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StageDbTest, ::testing::ValuesIn(storesToTest()), storeName);

// ---- The PostgreSQL store alone ---------------------------------------------------------------

TempPostgres& postgres() {
    SharedPostgres& shared = sharedPostgres();
    if (!shared.server) throw std::runtime_error("no PostgreSQL server for the test: " + shared.error);
    return *shared.server;
}

// A loopback port that refuses connections: bound, never listening, held while the test runs.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() { ::close(fd_); }
    int port = 0;

private:
    int fd_;
};

// An open that fails says why in one line and never shows the password it was given.
TEST(PostgresStageDb, AFailedOpenGivesOneLineWithoutThePassword) {
    RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    std::string server = "127.0.0.1:" + std::to_string(postgres().port());
    struct Case {
        const char* what;
        std::function<std::string()> url;
        std::string password, says;
    };
    const std::vector<Case> cases = {
        {"nothing listening",
         [&] { return "postgresql://halvo:Secret-Pw-1@127.0.0.1:" + std::to_string(refusing.port) + "/halvo"; },
         "Secret-Pw-1", "refused"},
        {"no such database", [&] { return "postgresql://halvo:Secret-Pw-2@" + server + "/no_such_db"; },
         "Secret-Pw-2", "no_such_db"},
        {"password in the query",
         [&] { return "postgresql://halvo@" + server + "/no_such_db?password=Secret-Pw-3"; }, "Secret-Pw-3",
         "no_such_db"},
        {"a URL that does not parse", [&] { return "postgresql://halvo:Se%zzcret-4@" + server + "/halvo"; },
         "Se%zzcret-4", "percent"},
        {"a schema newer than this program's",
         [&] {
             std::string url = postgres().freshDatabase();
             postgres().execute(url, "CREATE TABLE schema_version (version INTEGER NOT NULL);"
                                     "INSERT INTO schema_version (version) VALUES (2);");
             return url;
         },
         "", "version 2"},
        {"a database of another encoding",
         [&] {
             return postgres().freshDatabase("ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
         },
         "", "LATIN1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::unique_ptr<StageDb> db = openPostgresStageDb(c.url(), error);
        EXPECT_FALSE(db);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        if (!c.password.empty()) {
            EXPECT_EQ(error.find(c.password), std::string::npos) << error;
            EXPECT_EQ(error.find(c.password.substr(3)), std::string::npos) << error;
        }
    }
}

// The database crashes (every process killed) just after publishes were answered, and comes
// back: what was answered is there, healthy() says false rather than throwing while it is down,
// and every pooled connection finds its way back without a call failing.
TEST(PostgresStageDb, ComesBackAfterTheDatabaseCrashedWithEveryPublishKept) {
    std::string error;
    std::unique_ptr<TempPostgres> server = TempPostgres::start(error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<StageDb> db = openPostgresStageDb(server->url(), error);
    ASSERT_TRUE(db) << error;

    constexpr int THREADS = 6, EACH = 10;
    // Calls from several threads at once, so that the pool holds several connections.
    auto inThreads = [&](const std::function<void(int)>& work) {
        std::latch go(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t] {
                go.arrive_and_wait();
                try {
                    work(t);
                } catch (const DbError& e) {
                    ADD_FAILURE() << e.what();
                }
            });
        }
        for (std::thread& t : threads) t.join();
    };
    inThreads([&](int t) {
        for (int i = 0; i < EACH; ++i) {
            EXPECT_TRUE(db->publish(stage(std::to_string(t) + "/" + std::to_string(i))));
        }
    });
    server->crash();

    EXPECT_FALSE(db->healthy());
    EXPECT_THROW(db->count(), DbError);
    EXPECT_THROW(db->publish(stage("while down")), DbError);

    ASSERT_TRUE(server->restart(error)) << error;
    inThreads([&](int) {
        EXPECT_EQ(db->count(), THREADS * EACH);
        EXPECT_EQ(db->list(0, 1000).size(), size_t(THREADS * EACH));
    });
    EXPECT_TRUE(db->healthy());
    EXPECT_EQ(db->stageText("while down"), std::nullopt);
    EXPECT_TRUE(db->publish(stage("after")));
    EXPECT_EQ(idsOf(db->list(0, 1)), std::vector<std::string>{"after"});
}

// ---- The fixture ------------------------------------------------------------------------------

uid_t uidOfProcess(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) == 0) return uid_t(std::stoul(line.substr(4)));
    }
    return uid_t(-1);
}

TEST(TempPostgres, RunsUnprivilegedAndLeavesNothingBehind) {
    std::string error;
    std::unique_ptr<TempPostgres> server = TempPostgres::start(error);
    ASSERT_TRUE(server) << error;
    pid_t pid = server->pid();
    std::string dir = server->directory();
    ASSERT_GT(pid, 0);
    EXPECT_NO_THROW(server->execute(server->url(), "SELECT 1"));
    EXPECT_EQ(server->url(), "postgresql://halvo@127.0.0.1:" + std::to_string(server->port()) + "/halvo");

    uid_t expected = ::geteuid();
    if (expected == 0) {
        passwd* nobody = ::getpwnam("nobody");
        ASSERT_TRUE(nobody);
        expected = nobody->pw_uid;
    }
    EXPECT_EQ(uidOfProcess(pid), expected);
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, expected);

    server.reset();
    EXPECT_FALSE(std::filesystem::exists(dir));
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the server still runs";
}

// A test process killed (a timeout in CI) takes its server with it rather than leaving it run.
TEST(TempPostgres, EndsWithAKilledTestProcess) {
    int channel[2];
    ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string error;
        std::unique_ptr<TempPostgres> server = TempPostgres::start(error);
        std::string said = (server ? std::to_string(server->pid()) + " " + server->directory() : "0 " + error) + "\n";
        (void)!::write(channel[1], said.data(), said.size());
        ::close(channel[1]);
        for (;;) ::pause();
    }
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    while (said.find('\n') == std::string::npos) {
        ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, size_t(n));
    }
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    pid_t server = pid_t(std::atol(said.c_str()));
    std::string dir = said.substr(said.find(' ') + 1, said.find('\n') - said.find(' ') - 1);
    ASSERT_GT(server, 0) << dir;

    // Gone, or a zombie that nobody reaped yet (no init in a container).
    auto running = [&] {
        std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        size_t end = line.rfind(')');
        return end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'Z';
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(running()) << "the server of a killed test process still runs";
    // Its directory is left behind: nothing ran to remove it.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace halvo::server
