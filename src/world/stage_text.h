#pragma once
// The stage text: reading its sections into the engine's add operations, and writing the
// engine's pieces back in the one form every stored stage has.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace halvo {

class HalvosEngine;

// Stage texts from outside are bounded: nothing larger is parsed.
constexpr std::size_t MAXSTAGETEXT = 4 * 1024 * 1024;

// Parses a stage text. On failure returns false and says why in `error` (one line).
bool parseStageText(std::string_view text, pugi::xml_document& doc, std::string& error);

// One "b" entry of a section, its attributes read as numbers (missing ones read as 0).
struct StageEntry {
    double x = 0, y = 0, sx = 0, sy = 0, door = 0, type = 0;
};

// Every "b" entry of every section with this name under the root, in document order.
std::vector<StageEntry> sectionEntries(const pugi::xml_node& root, const char* section);

// The gate's cell; 0 on a missing axis.
void gateCell(const pugi::xml_node& root, double& x, double& y);

// The engine's pieces as a stage text.
std::string writeStageText(const HalvosEngine& engine);

}  // namespace halvo
