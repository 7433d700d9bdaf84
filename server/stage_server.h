#pragma once
// The stage server's HTTP side: the game's two requests (the listing and a stage's text) in
// their fixed forms, and our own JSON ones to publish a stage and take it down, with the
// checks, the publish rate limit, one log line a request and a bounded pool of workers.

#include <chrono>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/publish_checks.h"
#include "server/stage_db.h"

namespace httplib {
class Server;
}

namespace halvo::server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8642;  // 0: any free port (see StageServer::port)
    // The worker threads: this many requests are served at once, the rest wait their turn.
    int workers = 64;
    std::chrono::seconds readTimeout{10}, writeTimeout{10};
    // A request body larger than this is refused before it is read whole.
    std::size_t maxBody = 1024 * 1024;
    int publishesPerMinute = 10;
    // Behind a proxy every request comes from the proxy: with this set, the client is the
    // last address the proxy wrote into X-Forwarded-For.
    bool trustProxy = false;
    CheckLimits limits;
    std::ostream* log = nullptr;  // one line a request; none when null
};

class StageServer {
public:
    // The listing's most rows in one answer.
    static constexpr int64_t PAGE = 200;
    static constexpr const char* LISTPATH = "/halvo/php/getpublishedstages.php";
    static constexpr const char* STAGEPATH = "/halvo/php/getpublishedstage.php";
    static constexpr const char* PUBLISHPATH = "/halvo/php/publishstage.php";
    static constexpr const char* REMOVEPATH = "/halvo/php/removestage.php";

    StageServer(StageDb& db, ServerSettings settings);
    ~StageServer();

    // Binds the address; false, with the reason, when it cannot.
    bool bind(std::string& error);
    // The port bound (the one chosen when asked for any).
    int port() const { return port_; }
    // Serves until stop(); the requests in flight are finished first.
    void run();
    void stop();

private:
    void routes();
    // Whether the client may publish now; when not, how many seconds until it may.
    bool allowPublish(const std::string& client, int& retryAfter);

    StageDb& db_;
    ServerSettings settings_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::mutex rateMutex_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> publishes_;
};

}  // namespace halvo::server
