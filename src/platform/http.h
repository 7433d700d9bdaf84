#pragma once
// HTTP requests whose replies come later, between frames: the stage server's client sits
// behind this, so that the desktop (libcurl) and the browser (fetch) each bring their own. A
// request never holds up a frame; its reply is handed over by poll(), which the frame calls.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvo {

struct HttpReply {
    int status = 0;     // the HTTP status; 0 when no answer came
    std::string body;   // the whole answer; empty when it failed
    std::string error;  // why the request failed, for the debug console; empty when answered
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    // An answer came, whatever its status (a refusal's body says why).
    bool answered() const { return error.empty() && status > 0; }
};

using HttpFields = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
public:
    // Every client gives up on a request after this long, and takes no reply larger than
    // this (cut off, it counts as failed): the replies are stage texts and listings.
    static constexpr std::chrono::milliseconds TIMEOUT{10000};
    static constexpr std::size_t MAXREPLY = 4 * 1024 * 1024;

    using Done = std::function<void(const HttpReply&)>;
    virtual ~HttpClient() = default;
    // Starts a GET of `url`. `done` is called once, from poll(), never from inside get().
    virtual void get(const std::string& url, Done done) = 0;
    // Starts a POST of `fields`, sent as a url-encoded form.
    virtual void post(const std::string& url, const HttpFields& fields, Done done) = 0;
    // Hands the replies that have come to their callers; it never waits.
    virtual void poll() = 0;
    // Requests sent and not yet handed back.
    virtual std::size_t pending() const = 0;
};

// Where no network is (a headless run): every request fails, at the next poll.
class OfflineHttp : public HttpClient {
public:
    void get(const std::string& url, Done done) override;
    void post(const std::string& url, const HttpFields& fields, Done done) override;
    void poll() override;
    std::size_t pending() const override { return waiting_.size(); }

private:
    std::vector<Done> waiting_;
};

// `text` percent-encoded as a query value or form field: everything but letters, digits and
// `-._~` becomes %XX.
std::string percentEncode(std::string_view text);
// The fields as a url-encoded form body (also a query string): name=value joined by `&`.
std::string formBody(const HttpFields& fields);
// `base` and `path` joined by exactly one `/`, then `?` and the query when there is one.
std::string httpAddress(std::string_view base, std::string_view path, const HttpFields& query = {});

}  // namespace halvo
