#pragma once
// How the shell reads a number from text: leading blanks and a sign are allowed, and the
// value is formed by the digits up to the first character that is not a digit.

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvo {

// None when the text has no such digits. Values beyond what stage numbers need are held at
// a bound, so that counting on from them cannot overflow.
std::optional<int64_t> leadingInteger(std::string_view text);

// True when the whole text is a whole number (an optional sign and digits, nothing else).
bool spellsInteger(std::string_view text);

constexpr int64_t MAXSTAGENUMBER = 1'000'000'000'000'000;

}  // namespace halvo
