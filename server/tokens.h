#pragma once
// The random names the server hands out: a stage's id and its take-down token, both from the
// system's secure random source. Only a token's hash is ever stored.

#include <string>

namespace halvo::server {

// 128 random bits, as 32 lower-case hex digits.
std::string newToken();
// The SHA-256 of a token, as 64 lower-case hex digits: what the database keeps.
std::string tokenHash(const std::string& token);
// A stage id: 10 characters of lower-case letters and digits (50 random bits), nothing that
// needs escaping in a listing or a web address.
std::string newStageId();

}  // namespace halvo::server
