#pragma once
// Writes the atlas: every sprite packed onto PNG pages (atlas0.png, atlas1.png, ...) and the
// index of where each lies (atlas.txt). A page is packed within ATLASPAGE each way and written
// cut to what its sprites cover, so the game takes each page's size from its PNG.

#include <string>

namespace halvo::bake {

constexpr int ATLASPAGE = 2048;  // most pixels each way: within what every target's GPU takes
constexpr int ATLASPAD = 2;      // pixels of room around each sprite

// Returns false, with the reason in `error`, when a sprite has no painter, does not fit a
// page or a file cannot be written.
bool writeAtlas(const std::string& outDir, std::string& error);

}  // namespace halvo::bake
