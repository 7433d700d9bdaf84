/*
 * Fails queued requests at the next poll, and builds url-encoded bodies and addresses, where
 * httpAddress uses formBody and that uses percentEncode.
 */
#include "platform/http.h"

namespace halvo {

void OfflineHttp::get(const std::string&, Done done) { waiting_.push_back(std::move(done)); }

void OfflineHttp::post(const std::string&, const HttpFields&, Done done) { waiting_.push_back(std::move(done)); }

void OfflineHttp::poll() {
    // Handed over from a copy: a reply's handler may send the next request.
    std::vector<Done> due;
    // What a handler sends lands in the emptied `waiting_` and fails at the next poll, so the loop
    // below never runs over a growing vector.
    due.swap(waiting_);
    HttpReply failed;
    failed.error = "no network in this run";
    for (Done& d : due) d(failed);
}

std::string percentEncode(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so a byte above 127 still splits into digit indexes 0 to 15: 0xE9 becomes %E9.
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string formBody(const HttpFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Every field adds at least `=`, so the body is empty only before the first one.
        if (!body.empty()) body += '&';
        body += percentEncode(name) + '=' + percentEncode(value);
    }
    return body;
}

// `a//` and `/b` give `a/b`.
std::string httpAddress(std::string_view base, std::string_view path, const HttpFields& query) {
    std::string url(base);
    while (!url.empty() && url.back() == '/') url.pop_back();
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    url += '/';
    url += path;
    if (!query.empty()) url += '?' + formBody(query);
    return url;
}

}  // namespace halvo
