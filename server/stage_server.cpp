#include "server/stage_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ostream>

#include "server/tokens.h"

namespace halvo::server {

namespace {

constexpr const char* JSONTYPE = "application/json";
constexpr const char* TEXTTYPE = "text/plain; charset=utf-8";
// Ids are ours: a request naming anything else names no stage, and is not looked up.
constexpr std::size_t MAXIDLENGTH = 32;
constexpr int IDATTEMPTS = 8;
constexpr auto RATEWINDOW = std::chrono::minutes(1);

bool wellFormedId(const std::string& id) {
    return !id.empty() && id.size() <= MAXIDLENGTH &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void answerJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(body.dump(), JSONTYPE);
}

void refuse(httplib::Response& res, int status, const std::string& error) {
    answerJson(res, status, {{"error", error}});
}

// A form field, from a url-encoded body or a multipart one.
std::string field(const httplib::Request& req, const char* name) {
    if (req.is_multipart_form_data()) return req.has_file(name) ? req.get_file_value(name).content : std::string();
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

int64_t offsetOf(const httplib::Request& req) {
    int64_t offset = 0;
    if (req.has_param("offset")) {
        const std::string& v = req.get_param_value("offset");
        std::from_chars(v.data(), v.data() + v.size(), offset);
    }
    return std::max<int64_t>(offset, 0);
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// When the request began, for its log line: the pre-routing handler and the logger run on the
// request's own worker thread.
thread_local std::chrono::steady_clock::time_point requestStart;

}  // namespace

StageServer::StageServer(StageDb& db, ServerSettings settings)
    : db_(db), settings_(std::move(settings)), http_(std::make_unique<httplib::Server>()) {
    const int workers = std::max(1, settings_.workers);
    http_->new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<std::size_t>(workers)); };
    http_->set_payload_max_length(settings_.maxBody);
    // An answer goes out as its headers and then its body: without this, the body waits for
    // the client's delayed acknowledgement of the headers, 40 ms on Linux.
    http_->set_tcp_nodelay(true);
    http_->set_read_timeout(settings_.readTimeout);
    http_->set_write_timeout(settings_.writeTimeout);
    // A web build of the game, served from elsewhere, may ask too.
    http_->set_default_headers({{"Access-Control-Allow-Origin", "*"}, {"X-Content-Type-Options", "nosniff"}});
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The body too large to be read says so as every other refusal does.
    http_->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
            if (res.status != 413 || !res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            refuse(res, 413, "the request is larger than 1 MiB; a stage text may be 256 KiB at most");
            return httplib::Server::HandlerResponse::Handled;
        }));
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!settings_.log) return;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
        // The path without its query, and never a body: a token travels only in a body.
        char line[64];
        std::snprintf(line, sizeof line, " %d %.1f ms\n", res.status, ms);
        std::string path = req.path.substr(0, 200);
        for (char& c : path) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        }
        *settings_.log << req.method << ' ' << path << line << std::flush;
    });
    routes();
}

StageServer::~StageServer() = default;

bool StageServer::bind(std::string& error) {
    if (settings_.port == 0) {
        port_ = http_->bind_to_any_port(settings_.host);
        if (port_ < 0) port_ = 0;
    } else {
        port_ = http_->bind_to_port(settings_.host, settings_.port) ? settings_.port : 0;
    }
    if (port_ == 0) error = "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port);
    return port_ != 0;
}

void StageServer::run() { http_->listen_after_bind(); }

void StageServer::stop() { http_->stop(); }

bool StageServer::allowPublish(const std::string& client, int& retryAfter) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(rateMutex_);
    // Addresses that have gone quiet are forgotten, so the table cannot grow without end.
    for (auto it = publishes_.begin(); it != publishes_.end();) {
        while (!it->second.empty() && now - it->second.front() >= RATEWINDOW) it->second.pop_front();
        it = it->second.empty() ? publishes_.erase(it) : std::next(it);
    }
    auto& times = publishes_[client];
    if (static_cast<int>(times.size()) >= settings_.publishesPerMinute) {
        auto wait = std::chrono::duration_cast<std::chrono::seconds>(RATEWINDOW - (now - times.front()));
        retryAfter = static_cast<int>(std::max<int64_t>(1, wait.count() + 1));
        return false;
    }
    times.push_back(now);
    return true;
}

void StageServer::routes() {
    // A database that fails answers 503 and says so in the log, never half an answer.
    auto guarded = [this](auto handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const DbError& e) {
                if (settings_.log) *settings_.log << "database: " << e.what() << '\n';
                res.set_header("Retry-After", "5");
                refuse(res, 503, "the stage server cannot reach its database; try again in a moment");
            }
        };
    };

    http_->Get(LISTPATH, guarded([this](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        for (const ListedStage& s : db_.list(offsetOf(req), PAGE)) {
            if (!body.empty()) body += '|';
            body += s.id + ',' + s.name + ',' + s.user;
        }
        res.set_content(body, TEXTTYPE);
    }));

    http_->Get(STAGEPATH, guarded([this](const httplib::Request& req, httplib::Response& res) {
        std::string id = req.has_param("id") ? req.get_param_value("id") : std::string();
        std::optional<std::string> text;
        if (wellFormedId(id)) text = db_.stageText(id);
        if (!text) {
            res.status = 404;
            return;
        }
        // Plain text, never a page: a stage text is not to be run by a browser.
        res.set_content(*text, TEXTTYPE);
    }));

    http_->Post(PUBLISHPATH, guarded([this](const httplib::Request& req, httplib::Response& res) {
        std::string client = req.remote_addr;
        if (settings_.trustProxy && req.has_header("X-Forwarded-For")) {
            std::string chain = req.get_header_value("X-Forwarded-For");
            auto comma = chain.rfind(',');
            client = chain.substr(comma == std::string::npos ? 0 : comma + 1);
            client.erase(0, client.find_first_not_of(' '));
        }
        int retryAfter = 0;
        if (!allowPublish(client, retryAfter)) {
            res.set_header("Retry-After", std::to_string(retryAfter));
            refuse(res, 429, "too many stages published from here in a minute; try again in " +
                                 std::to_string(retryAfter) + " seconds");
            return;
        }
        PublishForm form{field(req, "name"), field(req, "user"), field(req, "xml"), field(req, "inputs"),
                         field(req, "seed")};
        std::optional<Refusal> refusal = checkForm(form);
        if (!refusal) refusal = checkSolution(form, settings_.limits);
        if (refusal) {
            refuse(res, refusal->status, refusal->error);
            return;
        }
        std::string token = newToken();
        NewStage stage{"", form.name, form.user, form.xml, form.inputs, static_cast<int64_t>(seedOf(form)),
                       tokenHash(token), nowMs()};
        for (int attempt = 0; attempt < IDATTEMPTS; ++attempt) {
            stage.id = newStageId();
            if (db_.publish(stage)) {
                answerJson(res, 201, {{"id", stage.id}, {"token", token}});
                return;
            }
        }
        throw DbError("no free stage id after " + std::to_string(IDATTEMPTS) + " tries");
    }));

    http_->Post(REMOVEPATH, guarded([this](const httplib::Request& req, httplib::Response& res) {
        std::string id = field(req, "id"), token = field(req, "token");
        StageDb::Removal r = wellFormedId(id) ? db_.remove(id, tokenHash(token)) : StageDb::Removal::unknown;
        switch (r) {
            case StageDb::Removal::removed: answerJson(res, 200, {{"id", id}, {"removed", true}}); break;
            case StageDb::Removal::wrongToken: refuse(res, 403, "that token does not take this stage down"); break;
            case StageDb::Removal::unknown: refuse(res, 404, "there is no such stage"); break;
        }
    }));

    http_->Options(R"(/halvo/php/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.status = 204;
    });

    http_->Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        bool ok = db_.healthy();
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "ok" : "the database does not answer", TEXTTYPE);
    });
}

}  // namespace halvo::server
