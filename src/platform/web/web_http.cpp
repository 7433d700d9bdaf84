#include "platform/web/web_http.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <utility>

namespace halvo {

WebHttp::~WebHttp() {
    // Closing a fetch that is still running aborts it; its callbacks do not come.
    for (auto& [fetch, t] : transfers_) emscripten_fetch_close(fetch);
}

void WebHttp::get(const std::string& url, Done done) {
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    start(url, std::move(t), false);
}

void WebHttp::post(const std::string& url, const HttpFields& fields, Done done) {
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->form = formBody(fields);
    start(url, std::move(t), true);
}

void WebHttp::start(const std::string& url, std::unique_ptr<Transfer> t, bool post) {
    static const char* const FORMHEADERS[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(TIMEOUT.count());
    attr.onsuccess = finish;
    attr.onerror = finish;
    t->owner = this;
    attr.userData = t.get();
    if (post) {
        attr.requestHeaders = FORMHEADERS;
        attr.requestData = t->form.data();
        attr.requestDataSize = t->form.size();
    }
    Transfer* raw = t.get();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        HttpReply reply;
        reply.error = "the browser refused the request";
        finished_.emplace_back(std::move(raw->done), std::move(reply));
        return;
    }
    transfers_.emplace(fetch, std::move(t));
}

// From the browser's event loop, between frames: the reply is kept for the next poll.
void WebHttp::finish(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    WebHttp* self = t->owner;
    HttpReply reply;
    reply.status = fetch->status;
    if (fetch->status == 0) {
        // No answer: the network, the address, a refused cross-origin read or the timeout.
        reply.error = fetch->statusText[0] ? fetch->statusText : "no answer";
    } else if (fetch->numBytes > MAXREPLY) {
        reply.error = "the reply is over 4 MiB";
    } else {
        reply.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    auto it = self->transfers_.find(fetch);
    if (it != self->transfers_.end()) {
        self->finished_.emplace_back(std::move(it->second->done), std::move(reply));
        self->transfers_.erase(it);
    }
    emscripten_fetch_close(fetch);
}

void WebHttp::poll() {
    // A callback may start new requests: those wait for a later poll.
    std::vector<std::pair<Done, HttpReply>> ready;
    ready.swap(finished_);
    for (auto& [done, reply] : ready) done(reply);
}

}  // namespace halvo
