// The stage server as a program: started on a free port, stopped by SIGTERM with its requests
// finished, and killed outright in the middle of a stream of publishes, which must lose no
// stage it acknowledged and leave its database readable.

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/stage_server.h"
#include "server/server_test_support.h"

extern char** environ;

namespace halvo::server {
namespace {

// The server program, running until stopped or killed.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::string& seedDir = "") {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{HALVO_SERVER_PATH, "--db", db, "--listen", "127.0.0.1:0"};
        if (!seedDir.empty()) args.insert(args.end(), {"--seed-dir", seedDir});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, HALVO_SERVER_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        log_ = fdopen(out[0], "r");
        // The first line that names the address tells the port.
        char line[512];
        while (pid_ > 0 && log_ && std::fgets(line, sizeof line, log_)) {
            said_ += line;
            const char* at = std::strstr(line, "listening on http://127.0.0.1:");
            if (at) {
                port_ = std::atoi(at + std::strlen("listening on http://127.0.0.1:"));
                break;
            }
        }
        // The rest of its log is read on, so that the pipe never fills and stalls it.
        reader_ = std::thread([this] {
            char l[512];
            while (log_ && std::fgets(l, sizeof l, log_)) {
                std::lock_guard<std::mutex> lock(mutex_);
                said_ += l;
            }
        });
    }
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (log_) std::fclose(log_);
    }
    int port() const { return port_; }
    // Sends the signal and waits for the exit; the exit status, or -1 when killed.
    int signalAndWait(int signal) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        if (reader_.joinable()) reader_.join();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string said() {
        std::lock_guard<std::mutex> lock(mutex_);
        return said_;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
    FILE* log_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::string said_;
};

class ServerProcessTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override { where = freshDatabase(GetParam(), dir); }
    TempDir dir;
    std::string where;
};

httplib::Params formParams(const PublishForm& f) {
    return {{"name", f.name}, {"user", f.user}, {"xml", f.xml}, {"inputs", f.inputs}, {"seed", f.seed}};
}

TEST_P(ServerProcessTest, AKillDuringPublishesLosesNoAcknowledgedStage) {
    ASSERT_FALSE(where.empty());
    std::vector<std::string> acknowledged;
    {
        ServerProcess server(where);
        ASSERT_GT(server.port(), 0) << server.said();
        // Two clients publish as fast as the server takes them, up to the ten a minute one
        // address may; the kill comes after some are acknowledged, with more in flight.
        std::atomic<bool> killed{false};
        std::mutex m;
        std::vector<std::thread> clients;
        for (int c = 0; c < 2; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port());
                for (int i = 0; !killed && i < 5; ++i) {
                    auto r = client.Post(StageServer::PUBLISHPATH,
                                         formParams(winningForm("Stage " + std::to_string(c) + "-" + std::to_string(i), "K")));
                    if (r && r->status == 201) {
                        std::lock_guard<std::mutex> lock(m);
                        acknowledged.push_back(nlohmann::json::parse(r->body)["id"].get<std::string>());
                    }
                }
            });
        }
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> lock(m);
                if (acknowledged.size() >= 5) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(server.signalAndWait(SIGKILL), -1);
        killed = true;
        for (auto& t : clients) t.join();
    }
    ASSERT_GE(acknowledged.size(), 5u);

    ServerProcess again(where);
    ASSERT_GT(again.port(), 0) << again.said();
    httplib::Client client("127.0.0.1", again.port());
    auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    auto list = client.Get(StageServer::LISTPATH);
    ASSERT_TRUE(list);
    for (const std::string& id : acknowledged) {
        EXPECT_NE(list->body.find(id + ","), std::string::npos) << id;
        auto r = client.Get(StageServer::STAGEPATH, httplib::Params{{"id", id}}, httplib::Headers{});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << id;
    }
}

TEST_P(ServerProcessTest, SigtermFinishesAndExitsZeroAndSeedsFillAnEmptyDatabase) {
    ASSERT_FALSE(where.empty());
    // Three seed stages: the built-in first stage under three names, and one that fails its
    // check (a solution that does not win), which is left out.
    TempDir seedDir;
    std::string seeds = seedDir.path();
    PublishForm stage = winningForm("", "");
    auto write = [&](const std::string& name, const std::string& meta, const std::string& inputs) {
        std::ofstream(seeds + "/" + name + ".xml") << stage.xml;
        std::ofstream(seeds + "/" + name + ".inputs") << inputs;
        std::ofstream(seeds + "/" + name + ".meta") << meta << "\n";
    };
    write("a-first", "First|Ada|1", stage.inputs);
    write("b-second", "Second|Bo|1", stage.inputs);
    write("c-third", "Third|Cy|1", stage.inputs);
    write("d-lost", "Lost|Di|1", "10 -");
    std::string firstListing;
    {
        ServerProcess server(where, seeds);
        ASSERT_GT(server.port(), 0) << server.said();
        httplib::Client client("127.0.0.1", server.port());
        auto list = client.Get(StageServer::LISTPATH);
        ASSERT_TRUE(list);
        firstListing = list->body;
        EXPECT_EQ(std::count(firstListing.begin(), firstListing.end(), '|'), 2) << "three seed stages: " << firstListing;
        EXPECT_NE(firstListing.find(",First,Ada|"), std::string::npos) << "in their names' order: " << firstListing;
        EXPECT_EQ(firstListing.find("Lost"), std::string::npos);
        // A publish whose check takes a while (a long play that never wins) is in flight when
        // SIGTERM comes: it is answered before the server exits.
        std::thread publisher([&] {
            httplib::Client c("127.0.0.1", server.port());
            PublishForm slow = winningForm("Slow", "T");
            slow.inputs = "30000 -";
            auto r = c.Post(StageServer::PUBLISHPATH, formParams(slow));
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 422);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(server.signalAndWait(SIGTERM), 0) << server.said();
        publisher.join();
    }
    // Seeds go only into an empty database.
    ServerProcess again(where, seeds);
    ASSERT_GT(again.port(), 0);
    httplib::Client client("127.0.0.1", again.port());
    auto list = client.Get(StageServer::LISTPATH);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, firstListing);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerProcessTest, ::testing::ValuesIn(storesToTest()), storeName);

}  // namespace
}  // namespace halvo::server
