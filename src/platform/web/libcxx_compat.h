#pragma once
// What the game uses of C++20 and C++17 that the C++ library of Debian's Emscripten (libc++ 13)
// lacks, included before every source of the web build: std::bit_cast, std::ranges::find, and
// to_chars/from_chars of doubles. Each part stands aside once the library has it itself.

#include <bit>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_ranges)
namespace std::ranges {
template <class Range, class T, class Proj = std::identity>
auto find(Range&& r, const T& value, Proj proj = {}) {
    auto it = std::begin(r);
    for (auto end = std::end(r); it != end; ++it) {
        if (std::invoke(proj, *it) == value) break;
    }
    return it;
}
}  // namespace std::ranges
#endif

// The number conversions themselves, always built, so that the desktop's tests can hold them
// against its own library's: the stage texts and stores the browser writes must be the same.
namespace halvo::compat {

// The fewest significant digits that read back as `v`, in printf's %e form.
inline int shortestScientific(double v, char* buf, size_t size) {
    int n = 0;
    for (int precision = 0; precision <= 17; ++precision) {
        n = std::snprintf(buf, size, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return n;
}

// The shortest form that reads back as `value`, as the standard's to_chars without a precision
// (fixed or scientific; the callers ask for no other).
inline std::to_chars_result toChars(char* first, char* last, double value, std::chars_format format) {
    char sci[64];
    int n = shortestScientific(value, sci, sizeof sci);
    std::string out;
    if (format == std::chars_format::scientific) {
        // printf writes at least two exponent digits; to_chars too ("1e+21", "1.5e-07").
        out.assign(sci, static_cast<size_t>(n));
    } else {
        const char* e = std::strchr(sci, 'e');
        int exponent = std::atoi(e + 1);
        std::string digits;
        for (const char* p = sci; p < e; ++p) {
            if (*p >= '0' && *p <= '9') digits += *p;
        }
        bool negative = sci[0] == '-';
        int point = exponent + 1;  // digits before the decimal point
        if (point > 0 && static_cast<size_t>(point) >= digits.size()) {
            // A whole number: every fixed form of it is as long, and the standard takes the one
            // nearest the value, which is its exact digits.
            char big[400];
            int m = std::snprintf(big, sizeof big, "%.0f", value);
            out.assign(big, static_cast<size_t>(m));
        } else {
            if (negative) out += '-';
            if (point <= 0) {
                out += "0.";
                out.append(static_cast<size_t>(-point), '0');
                out += digits;
            } else {
                out += digits.substr(0, static_cast<size_t>(point));
                out += '.';
                out += digits.substr(static_cast<size_t>(point));
            }
        }
    }
    if (out.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

// Decimal text as from_chars reads it: an optional '-', digits with an optional point, an
// optional exponent; the longest such start is read. No "inf", "nan" or hexadecimal (the
// callers let none through).
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    auto digitAt = [&](const char* p) { return p < last && *p >= '0' && *p <= '9'; };
    const char* p = first;
    if (p < last && *p == '-') ++p;
    const char* whole = p;
    while (digitAt(p)) ++p;
    bool anyDigits = p > whole;
    if (p < last && *p == '.') {
        const char* fraction = p + 1;
        const char* q = fraction;
        while (digitAt(q)) ++q;
        if (anyDigits || q > fraction) p = q;
        anyDigits = anyDigits || q > fraction;
    }
    if (!anyDigits) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        const char* power = q;
        while (digitAt(q)) ++q;
        if (q > power) p = q;
    }
    std::string text(first, p);
    errno = 0;
    double v = std::strtod(text.c_str(), nullptr);
    // strtod also says ERANGE of a result below the normal range that it could still give.
    if (errno == ERANGE && (v == 0 || !std::isfinite(v))) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

}  // namespace halvo::compat

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    return halvo::compat::toChars(first, last, value, format);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return halvo::compat::fromChars(first, last, value);
}

}  // namespace std
#endif
