#pragma once
// What the fuzz targets share: a headless platform that says nothing, and a check that stops
// the run loudly, with or without sanitizers, when a property of the program does not hold.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/sound_control.h"
#include "platform/platform.h"

namespace halvo::fuzz {

// A headless platform with the thread's sound manager bound to it. Its debug console is off:
// hostile inputs make the game log every line it refuses, and writing them would cost more
// than running the frames.
struct Headless {
    Platform platform;
    Headless() {
        platform.debug = nullptr;
        SoundControl::attach(platform.audio.get(), &platform.random);
    }
    ~Headless() { SoundControl::attach(nullptr, nullptr); }
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;
};

// A broken property is a finding like a crash: abort, so that libFuzzer keeps the input and the
// replay test fails on it.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace halvo::fuzz
