// halvo-sim: the headless tool that stage authors and tests share. It builds a stage with no
// window and no sound device and prints what it holds.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sound_synth.h"
#include "audio/sound_control.h"
#include "dump.h"
#include "platform/platform.h"
#include "replay.h"
#include "shell/catalogue.h"
#include "sim_common.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

using namespace halvo;

namespace halvo {
// `halvo-sim published` (published.cpp): the stage server's stages through the shell's requests.
int publishedCommand(const std::vector<std::string>& args);
}  // namespace halvo

namespace {

// Every command with one line, for --help and after a command line that is wrong.
constexpr const char* USAGE =
    "usage: halvo-sim COMMAND [ARG ...]\n"
    "  export STAGE                     print the stage text as the game writes it\n"
    "  dump STAGE [--editor]            print the built stage as JSON\n"
    "  run STAGE --inputs FILE [--frames N] [--seed S] [--editor]\n"
    "                                   replay keys (COUNT KEYS lines), one JSON line per frame\n"
    "  time STAGE --inputs FILE [--frames N]\n"
    "                                   replay without a trace, one JSON line of frame times\n"
    "  edit STAGE --script FILE [--key N] [--data-dir DIR] [--seed S]\n"
    "                                   play an editor script (presses, wheel, undo, ...) on STAGE\n"
    "  verify                           play the built-in stages with their solutions (exit 1\n"
    "                                   unless all are won)\n"
    "  catalogue                        print the built-in stages' catalogue text\n"
    "  store NAME [--data-dir DIR]      print one of the saved stores\n"
    "  slots OP [ARG ...] [--data-dir DIR]\n"
    "                                   run one stage slot tool: copy, clear, blank, delete, paste,\n"
    "                                   play-code, backup, export\n"
    "  published list | get ID | publish FILE.xml FILE.inputs --name N --user U [--seed S] |\n"
    "            remove ID TOKEN [--server URL]\n"
    "                                   the stage server's published stages\n"
    "  sounds DIR                       write every sound and music piece to DIR as WAV files\n"
    "  --help                           this text\n"
    "  --version                        the version\n"
    "STAGE is a file path, or - for standard input; run and edit also take a built-in stage's\n"
    "number.\n";

// Prints to standard error, so a caller that pipes the command's output never takes the help text
// for a result. The return value is the exit status, which lets main write `return usage();`.
int usage() {
    std::cerr << USAGE;
    return EXIT_BADINPUT;
}

// Member order matters: members are destroyed in reverse, so the engine goes before the platform
// and root node it was made on.
struct Built {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;
};

// Reads, parses, then builds. The engine is made only after both earlier steps succeed, so on
// false b.engine is still null and the caller should print error instead of using b.
bool build(const std::string& source, bool editor, Built& b, std::string& error) {
    std::string text;
    if (!readStage(source, text, error)) return false;
    StageDescription stage;
    if (!readStageText(text, stage, error)) return false;
    SoundControl::attach(b.platform.audio.get(), &b.platform.random);
    EngineOptions options;
    options.editor = editor;
    options.key = "sim";
    b.engine = makeEngine(b.platform, b.platform.root, stage, options);
    return true;
}

}  // namespace

// Every cue and both music pieces as 16-bit WAV files, for listening and for checks.
int writeSounds(const std::string& dir) {
    // The error code overload keeps a failure here from throwing, and ec is not looked at. A
    // directory that cannot be made shows up below, when the first file in it cannot be written.
    // One that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<std::string> ids = cueSoundIds();
    for (const auto& m : musicIds()) ids.push_back(m);
    for (const auto& id : ids) {
        Pcm pcm;
        std::string path = (std::filesystem::path(dir) / (id + ".wav")).string();
        // The order counts: synthesizeSound fills pcm and writeWav runs only if that worked. The
        // first failure ends the run with status 1, and files written before it stay in the
        // directory.
        if (!synthesizeSound(id, pcm) || !writeWav(pcm, path)) {
            std::cerr << "halvo-sim: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    // The program's name is dropped, so args[0] is the command and its own arguments start at 1.
    // The command functions called below get the whole vector, command word included, and must
    // also start at 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string& cmd = args[0];
    // Only the first word is looked at for --help and --version; whatever follows it is ignored.
    if (cmd == "--help") {
        std::cout << USAGE;
        return 0;
    }
    if (cmd == "--version") {
        std::cout << "halvo-sim " << HALVO_VERSION << '\n';
        return 0;
    }
    std::string error;
    if (cmd == "export" || cmd == "dump") {
        bool editor = false;
        std::string source;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // The flag belongs to dump alone and may stand before or after the stage. `dump a.xml
            // --editor` sets it, `export a.xml --editor` ends in the usage text as a second
            // source, and so does `dump a.xml b.xml`. An empty argument leaves source empty and is
            // caught after the loop.
            if (args[i] == "--editor" && cmd == "dump") editor = true;
            else if (source.empty()) source = args[i];
            else return usage();
        }
        if (source.empty()) return usage();
        Built b;
        if (!build(source, editor, b, error)) {
            std::cerr << "halvo-sim: " << error << "\n";
            return EXIT_BADINPUT;
        }
        // The exported text comes from the built engine's description, not from the input, so it
        // can differ from the file that was read. It is printed as it stands, while the JSON gets
        // a newline to end its line.
        if (cmd == "export") std::cout << writeStageText(b.engine->describe());
        else std::cout << dump(*b.engine) << "\n";
        return 0;
    }
    // Each of these functions checks its own arguments, and what it returns becomes the exit
    // status of the program.
    if (cmd == "run") return runCommand(args);
    if (cmd == "time") return timeCommand(args);
    if (cmd == "edit") return editCommand(args);
    if (cmd == "verify") return verifyCommand(args);
    if (cmd == "store") return storeCommand(args);
    if (cmd == "slots") return slotsCommand(args);
    if (cmd == "published") return publishedCommand(args);
    if (cmd == "catalogue") {
        // The count includes the command word, so 1 means no arguments here and 2 means exactly
        // one directory for sounds.
        if (args.size() != 1) return usage();
        std::cout << CATALOGUETEXT << std::flush;
        return 0;
    }
    if (cmd == "sounds") {
        if (args.size() != 2) return usage();
        return writeSounds(args[1]);
    }
    // Reached only when the first word matched no command.
    return usage();
}
