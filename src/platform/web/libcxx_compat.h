#pragma once
// What the game uses of C++20 and C++17 that the C++ library of Debian's Emscripten (libc++ 13)
// lacks, included before every source of the web build: std::bit_cast, std::ranges::find, and
// to_chars/from_chars of doubles. Each part stands aside once the library has it itself.

#include <bit>
#include <charconv>
#include <cctype>
#include <cerrno>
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

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

namespace halvo_compat {
// The fewest significant digits that read back as `v`, in printf's %e form.
inline int shortestScientific(double v, char* buf, size_t size) {
    int n = 0;
    for (int precision = 0; precision <= 17; ++precision) {
        n = std::snprintf(buf, size, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return n;
}
}  // namespace halvo_compat

// The shortest form that reads back as `value`, as the standard's to_chars without a precision.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    char sci[64];
    int n = halvo_compat::shortestScientific(value, sci, sizeof sci);
    std::string out;
    if (format == chars_format::scientific) {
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
        if (exponent >= 17) {
            // Every fixed form is as long here: the exact value's digits.
            char big[400];
            int m = std::snprintf(big, sizeof big, "%.0f", value);
            out.assign(big, static_cast<size_t>(m));
        } else {
            if (negative) out += '-';
            int point = exponent + 1;  // digits before the decimal point
            if (point <= 0) {
                out += "0.";
                out.append(static_cast<size_t>(-point), '0');
                out += digits;
            } else if (static_cast<size_t>(point) >= digits.size()) {
                out += digits;
                out.append(static_cast<size_t>(point) - digits.size(), '0');
            } else {
                out += digits.substr(0, static_cast<size_t>(point));
                out += '.';
                out += digits.substr(static_cast<size_t>(point));
            }
        }
    }
    if (out.size() > static_cast<size_t>(last - first)) return {last, errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), errc()};
}

// Plain decimal text only (no "inf", "nan" or hexadecimal: the callers let none through).
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return {first, errc::invalid_argument};
    }
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, errc::result_out_of_range};
    value = v;
    return {ptr, errc()};
}

}  // namespace std
#endif
