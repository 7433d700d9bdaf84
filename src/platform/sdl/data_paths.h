#pragma once
// Where the game's read-only data (the baked atlas, the font) is found: beside the executable
// in a build, or in the share/halvo/ folder of the prefix it is installed under, so that an
// installed game finds it from whatever folder it is started in.

#include <string>
#include <vector>

namespace halvo {

// The folders tried, in order, for an executable in `exeDir` (ending in '/'): its assets/
// folder (the build's layout), then ../share/halvo/ (the installed layout). Each ends in '/'.
std::vector<std::string> dataDirCandidates(const std::string& exeDir);

// The first of the candidate folders of the running executable that holds a readable file
// `name`, ending in '/'; empty when none does.
std::string findDataDir(const std::string& name);

// That folder's path to `name`; empty when no candidate holds it.
std::string findDataFile(const std::string& name);

}  // namespace halvo
