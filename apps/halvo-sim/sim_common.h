#pragma once
// What the commands of halvo-sim share: reading a stage text from a path or standard input.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/bounded_read.h"
#include "world/stage_text.h"

namespace halvo {

constexpr int EXIT_BADINPUT = 2;

// Reads a stage text (or what `what` names) from a path or standard input, refusing anything
// over the size bound.
inline bool readStage(const std::string& source, std::string& text, std::string& error,
                      const char* what = "stage text") {
    std::istream* in = &std::cin;
    std::ifstream file;
    if (source != "-") {
        file.open(source, std::ios::binary);
        if (!file) {
            error = "cannot read " + source;
            return false;
        }
        in = &file;
    }
    switch (readBounded(*in, MAXSTAGETEXT, text)) {
    case BoundedRead::ok: return true;
    case BoundedRead::tooLarge:
        error = std::string(what) + " is larger than " + std::to_string(MAXSTAGETEXT) + " bytes";
        return false;
    case BoundedRead::cannotRead: break;
    }
    error = "cannot read " + source;
    return false;
}

// `halvo-sim run`: replays inputs frame by frame and prints the trace.
int runCommand(const std::vector<std::string>& args);

// `halvo-sim edit`: drives a stage in the editor with a script of pointer and key events.
int editCommand(const std::vector<std::string>& args);

// `halvo-sim store`: prints a local store.
int storeCommand(const std::vector<std::string>& args);

// `halvo-sim slots`: runs one stage slot tool on the stage store.
int slotsCommand(const std::vector<std::string>& args);

}  // namespace halvo
