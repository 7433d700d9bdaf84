#pragma once
// The one entry point of a fuzz target. Each target defines it in a file of its own, and the
// same function is linked twice: into the libFuzzer binary (fuzz/libfuzzer_main.cpp) and into
// a plain program that replays the committed corpus in the ordinary test suite
// (fuzz/replay_main.cpp). It returns 0, as libFuzzer wants; a fault aborts.

#include <cstddef>
#include <cstdint>

int fuzzOne(const uint8_t* data, std::size_t size);
