// halvo-catalogue: makes the catalogue text, at build time, from the stage files of data/ (one
// stage text each, in the writer's form, on one line) and writes it out as a C++ source.
//
//   halvo-catalogue DATA_DIR OUT_CPP
//
// A built-in stage file that is missing is left out with a warning, so that the game builds
// while its stages are still being made; `halvo-sim verify` and the tests then fail on it. A
// file that is present but not a one-line stage text stops the build.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/bounded_read.h"
#include "world/stage_text.h"

namespace {

namespace fs = std::filesystem;

constexpr int BUILTINSTAGES = 20;
// Ends each piece of the generated raw string; no stage text may hold it.
constexpr const char* RAWEND = ")halvo\"";

// Numbers first to last all hold the text of one file.
struct Record {
    int first, last;
    std::string file;
    bool builtIn;  // one of the twenty real stages: may be missing while they are being made
};

std::string stageFile(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "stage%02d.xml", n);
    return name;
}

// In ascending order of number, as the catalogue form wants.
std::vector<Record> records() {
    std::vector<Record> out;
    for (int n = 1; n <= BUILTINSTAGES; ++n) out.push_back({n, n, stageFile(n), true});
    out.push_back({21, 22, "stage_placeholder_21.xml", false});
    out.push_back({23, 66, "stage_placeholder_23.xml", false});
    out.push_back({69, 69, "stage69.xml", false});
    out.push_back({84, 84, stageFile(7), true});
    out.push_back({999, 999, stageFile(1), true});
    return out;
}

// Reads and checks one stage file; on failure says why in `error`.
bool readStageText(const fs::path& path, std::string& text, std::string& error) {
    // The same bound the game puts on any stage text.
    switch (halvo::readBoundedFile(path.string(), halvo::MAXSTAGETEXT, text)) {
    case halvo::BoundedRead::ok: break;
    case halvo::BoundedRead::tooLarge:
        error = "larger than " + std::to_string(halvo::MAXSTAGETEXT) + " bytes";
        return false;
    case halvo::BoundedRead::cannotRead: error = "cannot read it"; return false;
    }
    // The one line may end with a line break, as editors like to leave it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    if (text.find_first_of("\r\n") != std::string::npos) {
        error = "a stage text must be on one line";
        return false;
    }
    if (!text.starts_with("<stage>") || !text.ends_with("</stage>")) {
        error = "a stage text runs from <stage> to </stage>";
        return false;
    }
    // Either would end the record early when the catalogue is read back.
    if (auto at = text.find_first_of("|,"); at != std::string::npos) {
        error = std::string("holds '") + text[at] + "' at character " + std::to_string(at + 1) +
                ", which the catalogue form cannot carry";
        return false;
    }
    if (text.find(RAWEND) != std::string::npos) {
        error = std::string("holds ") + RAWEND;
        return false;
    }
    halvo::StageDescription stage;
    return halvo::readStageText(text, stage, error);
}

// Writes through a temporary file, so an interrupted build never leaves half a source.
bool writeFile(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: halvo-catalogue DATA_DIR OUT_CPP\n";
        return 2;
    }
    fs::path dataDir = argv[1];
    fs::path outPath = argv[2];

    std::string source =
        "// Made by halvo-catalogue from the stage files of data/ at build time: edit those.\n\n"
        "#include \"shell/catalogue.h\"\n\n"
        "namespace halvo {\n\n"
        "const char* const CATALOGUETEXT =\n";
    int failures = 0;
    for (const auto& r : records()) {
        fs::path path = dataDir / r.file;
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            if (!r.builtIn) {
                std::cerr << "halvo-catalogue: error: " << path.string() << " is missing\n";
                ++failures;
                continue;
            }
            std::cerr << "halvo-catalogue: warning: " << path.string() << " is missing; record";
            if (r.first == r.last) std::cerr << ' ' << r.first;
            else std::cerr << "s " << r.first << " to " << r.last;
            std::cerr << " left out of the catalogue\n";
            continue;
        }
        std::string text, error;
        if (!readStageText(path, text, error)) {
            std::cerr << "halvo-catalogue: error: " << path.string() << ": " << error << '\n';
            ++failures;
            continue;
        }
        for (int n = r.first; n <= r.last; ++n) {
            source += "    R\"halvo(|" + std::to_string(n) + "," + text + RAWEND + "\n";
        }
    }
    if (failures) return 1;
    source += "    ;\n\n}  // namespace halvo\n";
    if (!writeFile(outPath, source)) {
        std::cerr << "halvo-catalogue: error: cannot write " << outPath.string() << '\n';
        return 1;
    }
    return 0;
}
