#include "world/stage_setting.h"

#include <gtest/gtest.h>

#include <string>

namespace halvo {
namespace {

TEST(StageSetting, GroupsOfFiveCycleThroughTheFourSettings) {
    using S = StageSetting;
    const struct {
        const char* key;
        S setting;
    } cases[] = {
        {"1", S::meadow},   {"5", S::meadow},   {"6", S::caves},    {"10", S::caves},
        {"11", S::factory}, {"15", S::factory}, {"16", S::volcano}, {"20", S::volcano},
        {"21", S::meadow},  {"26", S::caves},   {"40", S::volcano}, {"007", S::caves},
        {"+12", S::factory},
        // Past what any integer holds, the rule still holds digit by digit: 10^30 + 16.
        {"1000000000000000000000000000016", S::volcano},
        // Anything that is not a whole number of at least 1.
        {"0", S::meadow},   {"000", S::meadow}, {"-7", S::meadow},  {"", S::meadow},
        {"+", S::meadow},   {"12a", S::meadow}, {" 12", S::meadow}, {"7.0", S::meadow},
        {"published_17", S::meadow},
    };
    for (const auto& c : cases) EXPECT_EQ(settingOfStage(c.key), c.setting) << '"' << c.key << '"';
}

}  // namespace
}  // namespace halvo
