#pragma once
// Which of the twenty built-in stage files data/ holds, for the tests that need them all.
// While they are still being made the tests skip; once all are there, or with
// HALVO_REQUIRE_STAGES=1, a missing one fails.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halvo::test {

constexpr int BUILTINSTAGES = 20;

inline std::string builtinStageFile(int n, const char* ext = ".xml") {
    char name[32];
    std::snprintf(name, sizeof name, "stage%02d%s", n, ext);
    return std::string(HALVO_SOURCE_DIR) + "/data/" + name;
}

// The stage files (and their solutions) that are not there, as a line for a message.
inline std::string missingBuiltinStages() {
    std::string missing;
    for (int n = 1; n <= BUILTINSTAGES; ++n) {
        for (const char* ext : {".xml", ".inputs"}) {
            if (!std::filesystem::exists(builtinStageFile(n, ext))) {
                missing += " " + std::filesystem::path(builtinStageFile(n, ext)).filename().string();
            }
        }
    }
    return missing;
}

inline bool builtinStagesRequired() {
    const char* require = std::getenv("HALVO_REQUIRE_STAGES");
    if (require && std::string_view(require) == "1") return true;
    for (int n = 1; n <= BUILTINSTAGES; ++n) {
        if (!std::filesystem::exists(builtinStageFile(n))) return false;
    }
    return true;
}

}  // namespace halvo::test
