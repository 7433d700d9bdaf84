/*
 * Converts doubles to stage text and back without using the locale. Both directions turn what they
 * cannot represent into zero, so callers get no error to handle.
 */
#include "world/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace halvo {

std::string formatNumber(double v) {
    if (!std::isfinite(v) || v == 0) return "0";
    char buf[64];
    double mag = std::abs(v);
    if (mag >= 1e-6 && mag < 1e21) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        return std::string(buf, r.ptr);
    }
    // to_chars writes at least two exponent digits, so the text is split at the "e" and the
    // exponent's leading zeros are dropped.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    // "1.5e-07" -> "1.5e-7", "1e+21" stays.
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    char sign = s[e + 1];
    std::string digits = s.substr(e + 2);
    std::size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    return mant + "e" + sign + digits;
}

double parseNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus but not a leading plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    // Only plain decimal forms: no hexadecimal, no "nan" or "inf" words.
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+';
        if (!ok) return 0;
    }
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: overflow has no finite value, underflow is 0.
        return 0;
    }
    // The whole text must be used up: "1.2.3" passes the character test, but parsing stops after
    // "1.2", so it reads as 0.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return 0;
    return v;
}

}  // namespace halvo
