/*
 * Probes each candidate folder by opening the wanted file in it, afresh on each call, and settles
 * on the first that opens.
 */
#include "platform/sdl/data_paths.h"

#include <SDL.h>

#include <cstdio>

namespace halvo {

namespace {

constexpr const char* BUILDDATA = "assets/";
constexpr const char* INSTALLEDDATA = "../share/halvo/";

bool readable(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> dataDirCandidates(const std::string& exeDir) {
    // Plain joining: "/usr/bin/" gives "/usr/bin/assets/", then "/usr/bin/../share/halvo/".
    return {exeDir + BUILDDATA, exeDir + INSTALLEDDATA};
}

std::string findDataDir(const std::string& name) {
    // Without the executable's folder (a platform that cannot tell it), the working folder's.
    std::string exeDir;
    if (char* base = SDL_GetBasePath()) {
        exeDir = base;
        // SDL hands over ownership of this string, so it is freed once copied.
        SDL_free(base);
    }
    for (const std::string& dir : dataDirCandidates(exeDir)) {
        if (readable(dir + name)) return dir;
    }
    return {};
}

std::string findDataFile(const std::string& name) {
    std::string dir = findDataDir(name);
    // Joining an empty folder would return the bare name, which callers would take for a found
    // file.
    return dir.empty() ? dir : dir + name;
}

}  // namespace halvo
