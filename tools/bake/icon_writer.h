#pragma once
// The application icon: the robot as it stands at rest, drawn in vectors on a rounded tile of
// sky over a grass ledge, cut by the seam every stage has. Written as PNGs at the sizes
// desktops look for and as an SVG for any other size.

#include <string>

namespace halvo::bake {

// The square sizes, in pixels, of the PNG icons.
constexpr int ICONSIZES[] = {48, 128, 256};

// Writes OUTDIR/<name>-<size>.png for each of ICONSIZES and OUTDIR/<name>.svg. Returns false,
// with the reason in `error`, when a file cannot be written or a part has no painter.
bool writeIcons(const std::string& outDir, const std::string& name, std::string& error);

}  // namespace halvo::bake
