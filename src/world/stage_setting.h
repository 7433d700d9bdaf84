#pragma once
// Which of the four settings a stage is drawn in: its ground's finish and the sky behind it.
// The built-in stages come in groups of five, one setting each, and the same rule carries on
// past them, so numbered user stages cycle through the settings too.

#include <string_view>

namespace halvo {

enum class StageSetting { meadow, caves, factory, volcano };

constexpr int STAGESPERSETTING = 5;
constexpr int SETTINGCOUNT = 4;

// A key that is a whole number n >= 1 (digits, perhaps after a '+') is in setting
// ((n - 1) / 5) mod 4; any other key (a published stage's, an empty one) is in the meadow.
StageSetting settingOfStage(std::string_view key);

}  // namespace halvo
