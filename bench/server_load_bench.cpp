// The stage server under load on the loopback: 100,000 requests, nine in ten a stage's text
// and one in ten the listing, from 64 clients at once, against each store (an SQLite file, and
// a PostgreSQL server started for the run). Reports requests a second, the median and 99th
// percentile latency and the errors. Goal: no error, p99 under 20 ms.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/stage_db.h"
#include "server/stage_server.h"
#include "server/temp_postgres.h"

namespace halvo::server {
namespace {

namespace fs = std::filesystem;

constexpr int REQUESTS = 100000;
constexpr int CLIENTS = 64;
// A multiple of ten, so a number that picks the listing never picks a stage: ids at 0, 10, 20 and
// so on are stored and listed but not fetched, leaving 900 distinct stages read.
constexpr int STAGES = 1000;

void load(benchmark::State& state, const std::string& where) {
    std::string error;
    auto db = StageDb::open(where, error);
    if (!db) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A community's worth of stages, of a real stage's size.
    std::string xml = "<stage><blocks>";
    for (int i = 0; i < 60; ++i) xml += "<b x=\"" + std::to_string(i) + "\" y=\"0\" sx=\"1\" sy=\"1\" />";
    xml += "</blocks><gate x=\"3\" y=\"-1\" /></stage>";
    std::vector<std::string> ids;
    for (int i = 0; i < STAGES; ++i) {
        ids.push_back("load" + std::to_string(i));
        db->publish({ids.back(), "Stage " + std::to_string(i), "Author", xml, "", 1, "h", i});
    }
    ServerSettings settings;
    // Port 0 lets the system choose a free port, which the clients read back from server.port()
    // after the bind.
    settings.port = 0;
    settings.workers = CLIENTS;
    StageServer server(*db, settings);
    // Binding comes before the serving thread starts, so a failure can return here with no thread
    // left to join.
    if (!server.bind(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::thread serving([&] { server.run(); });

    for (auto _ : state) {
        // The clients share one counter for work and one for errors, while each appends to its own
        // latency vector, so no lock is needed.
        std::atomic<int> next{0}, errors{0};
        std::vector<std::vector<double>> latencies(CLIENTS);
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < CLIENTS; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                // Each number is handed out once. Every client stops on its first number past the
                // end, so next finishes at 100,064.
                for (int n; (n = next++) < REQUESTS;) {
                    auto t0 = std::chrono::steady_clock::now();
                    httplib::Result r = n % 10 == 0
                                            ? client.Get(StageServer::LISTPATH)
                                            : client.Get(std::string(StageServer::STAGEPATH) + "?id=" + ids[n % STAGES]);
                    // Recorded before the result is checked, so failed requests count in the
                    // percentiles too.
                    latencies[c].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                    if (!r || r->status != 200) ++errors;
                }
            });
        }
        // The vectors and the elapsed time may be read only once every client has finished.
        for (auto& t : clients) t.join();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        state.counters["requests_per_s"] = REQUESTS / seconds;
        state.counters["p50_ms"] = all[all.size() / 2];
        // Multiplying before dividing keeps the integer index exact: 100,000 samples give index
        // 99,000.
        state.counters["p99_ms"] = all[all.size() * 99 / 100];
        state.counters["errors"] = errors.load();
    }
    // Stop first, or the join would wait on a server still running.
    server.stop();
    serving.join();
}

void BM_ServerLoadSqlite(benchmark::State& state) {
    std::string templ = (fs::temp_directory_path() / "halvo-load-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    // The store is local to load, so it is closed before its directory is removed.
    load(state, templ + "/stages.sqlite");
    fs::remove_all(templ);
}

void BM_ServerLoadPostgres(benchmark::State& state) {
    std::string error;
    auto pg = TempPostgres::start(error);
    if (!pg) {
        state.SkipWithError(error.c_str());
        return;
    }
    load(state, pg->freshDatabase());
}

// One iteration is already the full 100,000 requests. Real time is used because the work happens
// on other threads.
BENCHMARK(BM_ServerLoadSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ServerLoadPostgres)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace halvo::server
