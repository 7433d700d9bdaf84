#pragma once
// Preview sheets for checking the art by eye: every sprite with its name, the composed looks
// of every class at chosen frames, a strip of one class's frames, and a sample stage scene
// on the canvas, and the select screen as laid out. `scale` is pixels per canvas unit (1 shows the canvas at 1024 x 912).

#include <string>
#include <string_view>

namespace halvo::bake {

bool writeSpriteSheet(const std::string& path, double scale, std::string& error);
bool writeClipSheet(const std::string& path, double scale, std::string& error);
bool writeStrip(const std::string& path, std::string_view className, int from, int to,
                double scale, std::string& error);
bool writeScene(const std::string& path, double scale, std::string& error);
bool writeMenu(const std::string& path, double scale, std::string& error);

}  // namespace halvo::bake
