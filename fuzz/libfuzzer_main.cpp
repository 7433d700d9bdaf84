// The libFuzzer side of a target: libFuzzer calls this for every input it tries.

#include "fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzOne(data, size); }
