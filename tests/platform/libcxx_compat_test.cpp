// The browser build's own number conversions (its C++ library lacks those of doubles) against
// this library's: a stage text or store the browser writes must read the same everywhere.
#include "platform/web/libcxx_compat.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace halvo {
namespace {

// Fixed format writes tiny doubles out in full: 5e-324 is "0.", then 323 zeros and a 5, 326
// characters, so 512 leaves room to spare.
std::string standard(double v, std::chars_format f) {
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, f);
    return std::string(buf, r.ptr);
}

std::string ours(double v, std::chars_format f) {
    char buf[512];
    auto r = compat::toChars(buf, buf + sizeof buf, v, f);
    EXPECT_EQ(r.ec, std::errc()) << v;
    return std::string(buf, r.ptr);
}

TEST(LibcxxCompat, WritesDoublesAsTheStandardLibraryDoes) {
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.1, 0.5, 1.5, -2.25, 10, 100, 123456789,
        0.3, 1.0 / 3, 2.0 / 3, 1e-6, 1.5e-7, 9.999999e-7, 1e15, 1e16, 1e17, 1.2345678901234567e17,
        1e20, 9.87654321e20, 1e21, 1e22, 1e100, 1.7976931348623157e308, 5e-324, 2.2250738585072014e-308,
        123.456, -0.000123, 4503599627370497.0, 9007199254740993.0, 0.1 + 0.2, 3.14159265358979};
    // And doubles of every size from their bits, spread over the whole range.
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    // Each xor-and-shift step can be undone, so a nonzero state never becomes zero, and the fixed
    // start gives the same values on every run.
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double v = std::bit_cast<double>(bits);
        // An exponent of all ones gives an infinity or a NaN, which are left out of the
        // comparison.
        if (std::isfinite(v)) values.push_back(v);
        // Small whole and decimal numbers, as stage texts hold.
        values.push_back(static_cast<double>(static_cast<int64_t>(bits % 200001) - 100000) / 8);
        // Thousandths from 0 to 1000.002 mostly have no exact binary form, while the eighths
        // above, -12500 to 12500, are exact.
        values.push_back(static_cast<double>(bits % 1000003) / 1000);
    }
    for (double v : values) {
        for (auto format : {std::chars_format::fixed, std::chars_format::scientific}) {
            // The first mismatch ends the test. The bits are printed since the decimal text is the
            // very thing in doubt.
            ASSERT_EQ(ours(v, format), standard(v, format))
                << std::bit_cast<uint64_t>(v) << (format == std::chars_format::fixed ? " fixed" : " scientific");
        }
    }
}

TEST(LibcxxCompat, ReadsDecimalTextAsTheStandardLibraryDoes) {
    for (std::string text : {"0", "-0", "1.5", "-2", "  ", "", ".5", "5.", "-", "+1", "1e", "1e+",
             "1e5", "1E-5", "12abc", "0x10", "1e308", "1.7976931348623157e308", "1e309", "-1e309",
             "2.2250738585072014e-308", "1e-310", "4.9e-324", "1e-330", "1e-400", "007", "1.2.3",
             "123456789012345678901234567890"}) {
        const char* first = text.data();
        const char* last = first + text.size();
        double expected = -99, got = -99;
        auto want = std::from_chars(first, last, expected);
        auto have = compat::fromChars(first, last, got);
        EXPECT_EQ(have.ec, want.ec) << '"' << text << '"';
        // The stopping place matters as much as the value: "12abc" stops after 2 characters, "1e+"
        // and "0x10" after 1, and "+1" at the start.
        EXPECT_EQ(have.ptr - first, want.ptr - first) << '"' << text << '"';
        // On an error the standard leaves `expected` at -99, so only the code and the stopping
        // place are compared.
        if (want.ec == std::errc()) {
            EXPECT_EQ(got, expected) << '"' << text << '"';
        }
    }
}

TEST(LibcxxCompat, SaysWhenTheBufferIsTooShort) {
    char buf[4];
    // "123.25" needs 6 characters and the buffer has 4. The error comes with `ptr` at the buffer's
    // end.
    auto r = compat::toChars(buf, buf + sizeof buf, 123.25, std::chars_format::fixed);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
}  // namespace halvo
