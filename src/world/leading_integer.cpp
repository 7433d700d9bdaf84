/*
 * Reads whole numbers from text, either from its leading part or as a check on the whole of it.
 */
#include "world/leading_integer.h"

namespace halvo {

std::optional<int64_t> leadingInteger(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::size_t start = i;
    int64_t v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        // Multiplying only below the bound keeps v under 1e16, well inside 64 bits; further digits
        // are still consumed.
        if (v < MAXSTAGENUMBER) v = v * 10 + (t[i] - '0');
        if (v > MAXSTAGENUMBER) v = MAXSTAGENUMBER;
        ++i;
    }
    if (i == start) return std::nullopt;
    return negative ? -v : v;
}

bool spellsInteger(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // A lone sign or an empty text is no number.
    if (i == t.size()) return false;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    return true;
}

}  // namespace halvo
