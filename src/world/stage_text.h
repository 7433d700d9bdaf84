#pragma once
// The stage text: reading it into a stage description, and writing a description in the one
// form every stored stage has.

#include <cstddef>
#include <string>
#include <string_view>

#include "world/stage_description.h"

namespace halvo {

// Stage texts from outside are bounded: nothing larger is read.
constexpr std::size_t MAXSTAGETEXT = 4 * 1024 * 1024;
// And so is what a stage may make, far above any stage a person builds (the largest
// built-in one has 91 pieces): pieces of every kind together, not counting the gate, and
// the two kinds whose rules cost most as they grow.
constexpr std::size_t MAXSTAGEPIECES = 20000;
constexpr std::size_t MAXMONSTERS = 1000;
constexpr std::size_t MAXTUBEBLOCKS = 1000;

// Reads a stage text. Sections may come in any order and more than once (each is read in
// turn), unknown ones are skipped, and an attribute that is missing or not a number reads
// as 0. On failure (too large, more pieces than the bounds above, not well-formed XML, no
// root element) returns false and says why in `error`, one line. With `hadGate`, says whether
// the text places the gate itself (the stage server publishes only such stages).
bool readStageText(std::string_view text, StageDescription& out, std::string& error, bool* hadGate = nullptr);

// The description as a stage text, sections in their fixed order, all on one line.
std::string writeStageText(const StageDescription& stage);

}  // namespace halvo
