#include "platform/web/web_http.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <utility>

namespace halvo {

namespace {

// Ends a fetch, stopping its browser request first when it still runs: Emscripten 3.1.6's
// emscripten_fetch_close only forgets the request, which would go on writing into the freed
// fetch and calling its callbacks. Stopped, its state reads done, so the close calls nothing.
void endFetch(emscripten_fetch_t* fetch) {
    if (fetch->readyState != 4) {
        EM_ASM({ var xhr = Fetch.xhrs[$0 - 1]; if (xhr) xhr.abort(); }, fetch->id);
    }
    emscripten_fetch_close(fetch);
}

}  // namespace

WebHttp::~WebHttp() {
    // A fetch closed before it finished may still call its error callback from inside the
    // close: the transfers are let go of first, so that call finds nobody to tell.
    auto running = std::move(transfers_);
    for (auto& [fetch, t] : running) t->owner = nullptr;
    for (auto& [fetch, t] : running) endFetch(fetch);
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
    attr.onprogress = progressed;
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
    // A fetch ended while running (see progressed and the destructor) may come here once
    // more, from inside its close: it is taken care of already.
    if (!t->owner) return;
    HttpReply reply;
    reply.status = fetch->status;
    if (fetch->status == 0) {
        // No answer: the network, the address, a refused cross-origin read or the timeout.
        reply.error = fetch->statusText[0] ? fetch->statusText : "no answer";
    } else if (fetch->numBytes > MAXREPLY) {
        reply.error = "the reply is larger than 4 MiB";
    } else {
        reply.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    }
    t->owner->handOver(fetch, std::move(reply));
}

// While a reply comes in: the browser keeps it whole until its end, then copies it into the
// game's memory, so one that grows past the limit is cut off here, before that copy.
void WebHttp::progressed(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (!t->owner) return;
    if (fetch->dataOffset + fetch->numBytes <= MAXREPLY && fetch->totalBytes <= MAXREPLY) return;
    HttpReply reply;
    reply.status = fetch->status;
    reply.error = "the reply is larger than 4 MiB";
    t->owner->handOver(fetch, std::move(reply));
}

// The transfer's reply waits for the next poll; the fetch is ended (see endFetch).
void WebHttp::handOver(emscripten_fetch_t* fetch, HttpReply reply) {
    auto it = transfers_.find(fetch);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers_.erase(it);
    t->owner = nullptr;
    finished_.emplace_back(std::move(t->done), std::move(reply));
    endFetch(fetch);
}

void WebHttp::poll() {
    // A callback may start new requests: those wait for a later poll.
    std::vector<std::pair<Done, HttpReply>> ready;
    ready.swap(finished_);
    for (auto& [done, reply] : ready) done(reply);
}

}  // namespace halvo
