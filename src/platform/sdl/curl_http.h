#pragma once
// HTTP through libcurl's multi interface: requests run on libcurl's own sockets (and its
// threaded name resolver), advanced without waiting whenever the frame polls, and their
// replies handed over from that poll.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/http.h"

typedef void CURLM;
typedef void CURL;

namespace halvo {

class CurlHttp : public HttpClient {
public:
    CurlHttp();
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void get(const std::string& url, Done done) override;
    void post(const std::string& url, const HttpFields& fields, Done done) override;
    void poll() override;
    std::size_t pending() const override { return transfers_.size() + refused_.size(); }

private:
    struct Transfer {
        Done done;
        std::string body;  // what has come so far
        std::string form;  // a POST's body, kept while libcurl sends it
        bool tooLarge = false;
        char error[256] = {};
    };
    void start(const std::string& url, std::unique_ptr<Transfer> t, bool post);
    static std::size_t received(char* data, std::size_t size, std::size_t count, void* transfer);

    CURLM* multi_;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
    // Requests that could not even start, failed at the next poll as any other failure.
    std::vector<std::pair<Done, std::string>> refused_;
};

}  // namespace halvo
