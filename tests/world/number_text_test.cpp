/*
 * Pins the text form of numbers from both sides: the exact spelling formatNumber gives, what
 * parseNumber makes of good and bad text, and the two chained, where the double must come back
 * equal.
 */
#include "world/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace halvo {
namespace {

// 0.000001 and 1e20 are written out in full, while 1.5e-7 and 1e21 take an exponent. Infinity and
// NaN become "0", so only finite values survive the round trip.
TEST(NumberText, WritesTheShortestRoundTripForm) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "0"},          {-0.0, "0"},          {3, "3"},
        {-14, "-14"},      {2.5, "2.5"},         {-0.025, "-0.025"},
        {0.1, "0.1"},      {1.0 / 3, "0.3333333333333333"},
        {0.000001, "0.000001"},                  {1.5e-7, "1.5e-7"},
        {-2e-10, "-2e-10"},                      {1e21, "1e+21"},
        {1e20, "100000000000000000000"},         {123456789012, "123456789012"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.v), c.text) << c.text;
}

// The text must be a number as a whole: "5px" gives 0, not 5. 1e400, too big for a double, gives
// 0, not infinity.
TEST(NumberText, ReadsDecimalsAndTurnsEverythingElseIntoZero) {
    struct Case {
        const char* text;
        double v;
    } cases[] = {
        {"12", 12},  {" -3 ", -3}, {"+4", 4},     {"2.5", 2.5},  {"1e3", 1000},
        {"", 0},     {"abc", 0},   {"5px", 0},    {"nan", 0},    {"inf", 0},
        {"Infinity", 0},           {"0x10", 0},   {"1e400", 0},  {"--1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.v) << c.text;
}

TEST(NumberText, EveryWrittenNumberReadsBackExactly) {
    for (double v : {0.1, -7.25, 1e-7, 3.0e25, 12.5, -0.0001234, 99999.99999}) {
        EXPECT_EQ(parseNumber(formatNumber(v)), v) << formatNumber(v);
    }
}

}  // namespace
}  // namespace halvo
