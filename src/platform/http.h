#pragma once
// HTTP GET requests whose replies come later, between frames: the stage server's client sits
// behind this, so that the desktop (libcurl) and the browser (fetch) each bring their own.

#include <functional>
#include <string>

namespace halvo {

struct HttpReply {
    int status = 0;     // the HTTP status; 0 when no answer came
    std::string body;   // as far as it came
    std::string error;  // why the request failed, for the debug console; empty on success
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpClient {
public:
    using Done = std::function<void(const HttpReply&)>;
    virtual ~HttpClient() = default;
    // Starts a GET of `url`. `done` is called once, from poll(), never from inside get().
    virtual void get(const std::string& url, Done done) = 0;
    // Hands the replies that have come to their callers; the frame loop calls it each frame,
    // and it never waits.
    virtual void poll() = 0;
};

}  // namespace halvo
