/*
 * Runs HTTP requests side by side on one libcurl multi handle, which moves forward only when poll
 * is called. Each request's Transfer holds its handler, form, reply body and error text, and stays
 * in the map under its easy handle until libcurl reports the end. Results and refused requests
 * alike reach their handlers from poll, never from inside get or post.
 */
#include "platform/sdl/curl_http.h"

#include <curl/curl.h>

#include <vector>

namespace halvo {

namespace {

// libcurl's global set-up, once for the process, before the first handle.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

CurlHttp::CurlHttp() {
    static CurlGlobal global;
    multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
    // Handlers of unfinished requests are dropped without being called. Easy handles leave the
    // multi handle before either is cleaned up, as libcurl requires.
    for (auto& kv : transfers_) {
        curl_multi_remove_handle(multi_, kv.first);
        curl_easy_cleanup(kv.first);
    }
    curl_multi_cleanup(multi_);
}

std::size_t CurlHttp::received(char* data, std::size_t size, std::size_t count, void* transfer) {
    auto* t = static_cast<Transfer*>(transfer);
    std::size_t n = size * count;
    // Tested before appending, so the body never grows past the limit; a reply of exactly MAXREPLY
    // bytes is still accepted.
    if (t->body.size() + n > MAXREPLY) {
        // Returning less than was given makes libcurl end the transfer as failed.
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

void CurlHttp::get(const std::string& url, Done done) {
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    start(url, std::move(t), false);
}

void CurlHttp::post(const std::string& url, const HttpFields& fields, Done done) {
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->form = formBody(fields);
    start(url, std::move(t), true);
}

// Takes over the transfer. On failure only its handler is kept, in the refused list, for the next
// poll to answer with an error.
void CurlHttp::start(const std::string& url, std::unique_ptr<Transfer> t, bool post) {
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        refused_.emplace_back(std::move(t->done), "cannot start a request");
        if (easy) curl_easy_cleanup(easy);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttp::received);
    // libcurl keeps this raw pointer. It stays good when the unique_ptr moves into the map,
    // because the Transfer itself does not move.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(TIMEOUT.count()));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only the web's own schemes, however the address was set.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "halvo");
    if (post) {
        // libcurl does not copy the form, so it has to live in the Transfer until the request
        // ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->form.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->form.size()));
    }
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        refused_.emplace_back(std::move(t->done), "cannot start a request");
        curl_easy_cleanup(easy);
        return;
    }
    transfers_.emplace(easy, std::move(t));
}

void CurlHttp::poll() {
    std::vector<std::pair<Done, HttpReply>> done;
    for (auto& [d, why] : refused_) {
        HttpReply r;
        r.error = why;
        done.emplace_back(std::move(d), std::move(r));
    }
    // Emptied before any handler runs, so a request refused during a handler waits for the next
    // poll.
    refused_.clear();

    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* easy = m->easy_handle;
        auto it = transfers_.find(easy);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        HttpReply r;
        // Any HTTP status counts as a reply here, 404 included: the handler gets the status and
        // body with no error text. Only a failed transfer sets the error, and the size limit is
        // asked about first, as libcurl would call it just a write error.
        if (m->data.result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            r.status = static_cast<int>(status);
            r.body = std::move(t.body);
        } else if (t.tooLarge) {
            r.error = "the reply is larger than " + std::to_string(MAXREPLY / 1024 / 1024) + " MiB";
        } else {
            r.error = t.error[0] ? t.error : curl_easy_strerror(m->data.result);
        }
        done.emplace_back(std::move(t.done), std::move(r));
        // The message may not be read after this call, so its result was used above. Erasing the
        // entry then destroys the Transfer, whose handler and body have already been moved out.
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        transfers_.erase(it);
    }
    // Handed over last: a handler may send the next request, or drop what sent this one.
    for (auto& [d, reply] : done) {
        if (d) d(reply);
    }
}

}  // namespace halvo
