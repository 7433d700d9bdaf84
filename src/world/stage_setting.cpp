#include "world/stage_setting.h"

namespace halvo {

StageSetting settingOfStage(std::string_view key) {
    std::size_t i = 0;
    if (!key.empty() && key[0] == '+') i = 1;
    if (i == key.size()) return StageSetting::meadow;
    // n mod (5 * 4) is all the setting needs, and it is exact for any number of digits.
    constexpr int CYCLE = STAGESPERSETTING * SETTINGCOUNT;
    int rest = 0;
    bool positive = false;
    for (; i < key.size(); ++i) {
        char c = key[i];
        if (c < '0' || c > '9') return StageSetting::meadow;
        rest = (rest * 10 + (c - '0')) % CYCLE;
        positive = positive || c != '0';
    }
    if (!positive) return StageSetting::meadow;
    int group = (rest + CYCLE - 1) % CYCLE / STAGESPERSETTING;
    return static_cast<StageSetting>(group);
}

}  // namespace halvo
