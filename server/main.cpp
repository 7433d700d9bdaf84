// halvo-stage-server: keeps the stages players publish and hands them to the game.

#include <signal.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/seed_dir.h"
#include "server/stage_db.h"
#include "server/stage_server.h"

namespace {

constexpr const char* VERSION = "halvo-stage-server " HALVO_VERSION;
constexpr const char* DEFAULTDB = "halvo-stages.sqlite";

constexpr const char* USAGE =
    "usage: halvo-stage-server [--db FILE|postgresql://...] [--listen ADDR:PORT] [--seed-dir DIR]\n"
    "                          [--workers N] [--trust-proxy]\n"
    "  --db FILE            the SQLite file of published stages (default halvo-stages.sqlite), or a\n"
    "                       postgresql:// URL to share one database between several servers\n"
    "  --listen ADDR:PORT   where to answer (default 127.0.0.1:8642; port 0 picks a free one)\n"
    "  --seed-dir DIR       publish the stages of DIR when the database holds none\n"
    "  --workers N          requests served at once (default 64)\n"
    "  --trust-proxy        take the client's address from X-Forwarded-For (behind a proxy)\n"
    "  --help, --version\n";

bool number(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvo::server;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string db = DEFAULTDB, seedDir;
    ServerSettings settings;
    settings.log = &std::cerr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            std::cout << USAGE;
            return 0;
        } else if (a == "--version") {
            std::cout << VERSION << '\n';
            return 0;
        } else if (a == "--db" && value(db)) {
        } else if (a == "--seed-dir" && value(seedDir)) {
        } else if (a == "--listen" && value(v)) {
            auto colon = v.rfind(':');
            if (colon == std::string::npos || !number(v.substr(colon + 1), settings.port) || settings.port < 0 ||
                settings.port > 65535) {
                std::cerr << "halvo-stage-server: --listen wants ADDR:PORT, not " << v << '\n';
                return 2;
            }
            settings.host = v.substr(0, colon);
        } else if (a == "--workers" && value(v)) {
            if (!number(v, settings.workers) || settings.workers < 1 || settings.workers > 1024) {
                std::cerr << "halvo-stage-server: --workers wants a number from 1 to 1024\n";
                return 2;
            }
        } else if (a == "--trust-proxy") {
            settings.trustProxy = true;
        } else {
            std::cerr << "halvo-stage-server: unknown or incomplete option " << a << '\n' << USAGE;
            return 2;
        }
    }

    // SIGTERM and SIGINT are taken by one thread, which stops the server: requests in flight
    // are finished, then the process exits 0. Blocked here, before any other thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto stages = StageDb::open(db, error);
    if (!stages) {
        std::cerr << "halvo-stage-server: cannot open the database: " << error << '\n';
        return 1;
    }
    if (!seedDir.empty()) {
        int n = publishSeeds(*stages, seedDir, std::cerr);
        if (n > 0) std::cerr << "halvo-stage-server: published " << n << " stages from " << seedDir << '\n';
    }
    StageServer server(*stages, settings);
    if (!server.bind(error)) {
        std::cerr << "halvo-stage-server: " << error << '\n';
        return 1;
    }
    std::cerr << "halvo-stage-server: listening on http://" << settings.host << ':' << server.port() << '\n';
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.run();
    // run() returns once stopped; a stop from elsewhere still needs the stopper to end.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cerr << "halvo-stage-server: stopped\n";
    return 0;
}
