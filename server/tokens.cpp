#include "server/tokens.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace halvo::server {

namespace {

// Fills `out` from the kernel's secure source; a failure here is not something to go on from.
void secureRandom(unsigned char* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = getrandom(out + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        got += static_cast<std::size_t>(n);
    }
}

std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

}  // namespace

std::string newToken() {
    unsigned char bytes[16];
    secureRandom(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string tokenHash(const std::string& token) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(token.data(), token.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("cannot hash a token");
    }
    return hex(digest, size);
}

std::string newStageId() {
    // 32 symbols: a byte's low five bits pick one, so each is equally likely.
    static const char symbols[] = "abcdefghijkmnpqrstuvwxyz23456789";
    unsigned char bytes[10];
    secureRandom(bytes, sizeof bytes);
    std::string id;
    for (unsigned char b : bytes) id += symbols[b & 31];
    return id;
}

}  // namespace halvo::server
