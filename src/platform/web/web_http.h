#pragma once
// HTTP through the browser's fetch (Emscripten's fetch API): the browser runs the requests
// between frames; their replies are kept as they come and handed over from poll().

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

struct emscripten_fetch_t;

namespace halvo {

class WebHttp : public HttpClient {
public:
    WebHttp() = default;
    ~WebHttp() override;
    WebHttp(const WebHttp&) = delete;
    WebHttp& operator=(const WebHttp&) = delete;

    void get(const std::string& url, Done done) override;
    void post(const std::string& url, const HttpFields& fields, Done done) override;
    void poll() override;
    std::size_t pending() const override { return transfers_.size() + finished_.size(); }

private:
    struct Transfer {
        WebHttp* owner = nullptr;
        Done done;
        std::string form;  // a POST's body, kept while the browser sends it
    };
    void start(const std::string& url, std::unique_ptr<Transfer> t, bool post);
    static void finish(emscripten_fetch_t* fetch);
    static void progressed(emscripten_fetch_t* fetch);
    void handOver(emscripten_fetch_t* fetch, HttpReply reply);

    std::map<emscripten_fetch_t*, std::unique_ptr<Transfer>> transfers_;
    // Replies that have come, handed over at the next poll.
    std::vector<std::pair<Done, HttpReply>> finished_;
};

}  // namespace halvo
