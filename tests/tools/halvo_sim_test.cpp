// The headless tool as scripts use it: its output, and its answer to bad input.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "shell/catalogue.h"
#include "shell/fallback_stage.h"
#include "run_command.h"

namespace {

// Hashes, by fnv1a below, of everything `run` prints for the two replays, at 400 frames and seed
// 3. They depend on the stage, the inputs, the trace's format and the rules of play alike; when
// one no longer matches, the failed check prints the new hash.
constexpr uint64_t KNOWNTRACE = 3161802519862991310ull;
constexpr uint64_t KNOWNMIXEDTRACE = 14359335101047213134ull;

struct Result {
    int status = -1;
    std::string out;
};

// Runs halvo-sim with a shell command line; standard error goes to `errFile`.
Result sim(const std::string& args, const std::string& errFile = "/dev/null") {
    // The arguments reach the shell as they stand, so a caller can add `< file` for standard input
    // or pass an empty field as a quoted "". The redirection comes last and truncates errFile on
    // each run.
    halvo::test::CommandResult c = halvo::test::runCommand(std::string(HALVO_SIM_PATH) + " " + args + " 2>" + errFile);
    return {c.status, c.out};
}

// The name alone decides the path, so a second call with the same name overwrites the first file.
// Files needed at the same time must have different names.
std::string temp(const std::string& name, const std::string& content) {
    auto path = std::filesystem::temp_directory_path() / ("halvo_sim_test_" + name);
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

// The fallback stage is already in the form the writer produces, so reading and writing it must
// give the same bytes, from a file and, with `-`, from standard input.
TEST(HalvoSim, ExportGivesAStageInWritersFormBackUnchanged) {
    std::string path = temp("fallback.xml", halvo::FALLBACKSTAGE);
    Result r = sim("export " + path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, halvo::FALLBACKSTAGE);
    Result piped = sim("export - < " + path);
    EXPECT_EQ(piped.out, halvo::FALLBACKSTAGE);
}

TEST(HalvoSim, DumpDescribesTheBuiltStage) {
    std::string path = temp("dump.xml",
                            "<stage><blocks><b x=\"-2\" y=\"0\" sx=\"4\" sy=\"1\" /></blocks>"
                            "<doors><b x=\"1\" y=\"-2\" sx=\"1\" sy=\"2\" door=\"2\" /></doors>"
                            "<enemies><b x=\"10.5\" y=\"-60\" /></enemies><gate x=\"1\" y=\"-1\" /></stage>");
    Result play = sim("dump " + path);
    ASSERT_EQ(play.status, 0);
    EXPECT_NE(play.out.find("\"look\":\"invis\""), std::string::npos) << play.out;
    // Blocks and doors are given in cells of 40 units: the door at cell (1, -2) stands at (40,
    // -80), and its negative y puts it in the top half.
    EXPECT_NE(play.out.find("\"doors\":[{\"x\":40,\"y\":-80,\"sx\":1,\"sy\":2,\"half\":\"top\","
                            "\"tubePos\":1,\"look\":\"doorKeyRed\",\"door\":2}]"),
              std::string::npos)
        << play.out;
    // Monsters are placed in units, not cells, and land on whole ones: x 10.5 becomes 11, and y
    // stays -60 instead of being multiplied by 40.
    EXPECT_NE(play.out.find("\"enemies\":[{\"x\":11,\"y\":-60,\"startx\":11,\"starty\":-60}]"),
              std::string::npos);
    // Only the bottom half has a block, so only it has a backdrop; the door gives the top half
    // none. The block covers 160 by 40 units from (-80, 0), and the backdrop's size is a quarter
    // of that each way, 40 by 10.
    EXPECT_NE(play.out.find("\"backdrop\":{\"top\":null,\"bottom\":{\"x\":-80,\"y\":0,\"width\":40,"
                            "\"height\":10}}"),
              std::string::npos)
        << play.out;
    // The same stage built for the editor: no look is chosen for the block and neither half gets a
    // backdrop.
    Result edit = sim("dump " + path + " --editor");
    EXPECT_NE(edit.out.find("\"look\":\"\""), std::string::npos);
    EXPECT_NE(edit.out.find("\"backdrop\":{\"top\":null,\"bottom\":null}"), std::string::npos);
}

// Whatever is wrong, standard output stays empty, so a script reading it never takes an error for
// a result. In the "too large" case the two tags carry the file 15 bytes past 4 MiB.
TEST(HalvoSim, BadInputIsOneLineOnStandardErrorAndStatusTwo) {
    std::string err = (std::filesystem::temp_directory_path() / "halvo_sim_test_err").string();
    struct Case {
        std::string name, args;
    } cases[] = {
        {"not xml", "export " + temp("bad.xml", "<stage><blocks></stage>")},
        {"unreadable", "dump /nonexistent/stage.xml"},
        {"too large", "export " + temp("big.xml", "<stage>" + std::string(4 * 1024 * 1024, ' ') + "</stage>")},
        {"no stage", "dump"},
        {"unknown command", "frobnicate x"},
    };
    for (const auto& c : cases) {
        Result r = sim(c.args, err);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_TRUE(r.out.empty()) << c.name;
        std::ifstream in(err);
        std::string line, rest;
        std::getline(in, line);
        EXPECT_FALSE(line.empty()) << c.name;
        // Mistakes in the command line itself may print further lines, so for these two only the
        // first line is checked.
        if (c.name != "no stage" && c.name != "unknown command") {
            EXPECT_FALSE(std::getline(in, rest)) << c.name << ": more than one line";
        }
    }
}

}  // namespace

namespace {

// Xors in one byte, then multiplies, wrapping modulo 2^64. Reading the bytes as unsigned keeps
// those from 0x80 up from being sign-extended over the whole hash. The pinned values hold only for
// these two constants and this order of steps.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Two runs are compared before the hash is, which tells a replay that differs from run to run
// apart from a lasting change of the rules.
TEST(HalvoSim, ReplaysAreDeterministicAndMatchTheKnownTrace) {
    // Pinned: a change here means the rules of play changed.
    struct Case {
        std::string stage, inputs;
        uint64_t hash;
    } cases[] = {
        {temp("replay.xml", halvo::FALLBACKSTAGE), "fallback_walk.inputs", KNOWNTRACE},
        // Tubes, a circuit with a switch and doors, a key, a battery, a monster, lava.
        {std::string(HALVO_SOURCE_DIR) + "/tests/data/mixed.xml", "mixed.inputs", KNOWNMIXEDTRACE},
    };
    for (const auto& c : cases) {
        std::string inputs = std::string(HALVO_SOURCE_DIR) + "/tests/data/" + c.inputs;
        Result a = sim("run " + c.stage + " --inputs " + inputs + " --frames 400 --seed 3");
        Result b = sim("run " + c.stage + " --inputs " + inputs + " --frames 400 --seed 3");
        ASSERT_EQ(a.status, 0) << c.inputs;
        EXPECT_EQ(a.out, b.out) << c.inputs;
        // Guards the choice of a new pin: a trace that broke off early would be just as
        // repeatable, but would cover little of the play.
        EXPECT_GT(std::count(a.out.begin(), a.out.end(), '\n'), 200) << c.inputs;
        EXPECT_EQ(fnv1a(a.out), c.hash) << c.inputs << ": trace hash " << fnv1a(a.out);
    }
}

// `time` plays as `run` does, with no trace: one line of the frames' times.
TEST(HalvoSim, TimeGivesOneLineOfFrameTimes) {
    std::string stagePath = temp("time.xml", halvo::FALLBACKSTAGE);
    std::string inputs = temp("time.inputs", "20 R\n");
    // The inputs last 20 frames, so it is `--frames` that ends this run at 12.
    Result r = sim("time " + stagePath + " --inputs " + inputs + " --frames 12");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    // rfind with position 0 can match only at the start, so this is a test of the prefix.
    EXPECT_EQ(r.out.rfind("{\"frames\":12,\"median_us\":", 0), 0u) << r.out;
    for (const char* key : {"\"p99_us\":", "\"max_us\":"}) EXPECT_NE(r.out.find(key), std::string::npos) << r.out;
    // It stops where the stage ends, as run does: Backspace gives up at once.
    Result quit = sim("time " + stagePath + " --inputs " + temp("quit.inputs", "2 -\n1 B\n5 -\n"));
    // Two idle frames, then Backspace: the count is 2, not the 8 that the inputs would fill, so
    // the frame that gives up is not timed.
    EXPECT_EQ(quit.out.rfind("{\"frames\":2,", 0), 0u) << quit.out;
    // Unlike `run`, `time` takes no seed, and it does not go without inputs.
    EXPECT_EQ(sim("time " + stagePath).status, 2);
    EXPECT_EQ(sim("time " + stagePath + " --inputs " + inputs + " --seed 3").status, 2);
}

TEST(HalvoSim, RunRefusesBadInputs) {
    std::string stagePath = temp("run.xml", halvo::FALLBACKSTAGE);
    // In turn: a key letter that does not exist, a count that is no number, a negative count, and
    // a count with no keys after it.
    for (const char* inputs : {"10 X\n", "abc R\n", "-3 R\n", "5\n"}) {
        Result r = sim("run " + stagePath + " --inputs " + temp("bad.inputs", inputs));
        EXPECT_EQ(r.status, 2) << inputs;
        EXPECT_TRUE(r.out.empty()) << inputs;
    }
    // Messages name the inputs file and show control bytes as their values.
    std::string err = std::filesystem::temp_directory_path() / "halvo_sim_test_err.txt";
    // Reads the file anew at each call, so it gives the messages of the latest run that was sent
    // there.
    auto said = [&] {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The line holds a raw escape byte, which could drive the terminal if it were echoed. The
    // message must spell it out as \x1B, and the byte itself must not appear anywhere in the
    // output.
    EXPECT_EQ(sim("run " + stagePath + " --inputs " + temp("esc.inputs", "2 L\x1b[2J\n"), err).status, 2);
    EXPECT_NE(said().find("unknown key '\\x1B'"), std::string::npos) << said();
    EXPECT_EQ(said().find('\x1b'), std::string::npos);
    // One byte over 4 MiB. The text is nothing but a comment, so its size is the only thing to
    // refuse.
    EXPECT_EQ(sim("run " + stagePath + " --inputs " + temp("big.inputs", std::string(4 * 1024 * 1024 + 1, '#')), err).status, 2);
    EXPECT_NE(said().find("inputs file is larger than"), std::string::npos) << said();
    // A stage over the piece bounds is refused with its reason, on one line.
    std::string monsters = "<stage><enemies>";
    // One more than the limit. They all stand on the same spot, which is no reason for refusal:
    // the message speaks of their number only.
    for (int i = 0; i < 1001; ++i) monsters += "<b x=\"0\" y=\"0\" />";
    Result over = sim("dump " + temp("monsters.xml", monsters + "</enemies></stage>"), err);
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(said(), "halvo-sim: stage has 1001 monsters, more than the limit of 1000\n");

    // Comment lines and blank lines are accepted among the inputs.
    Result ok = sim("run " + stagePath + " --inputs " + temp("ok.inputs", "# a comment\n\n3 -\n2 B\n"));
    EXPECT_EQ(ok.status, 0);
    // Backspace abandons the stage at once: the last line reports the loss.
    EXPECT_NE(ok.out.find("\"ended\":{\"won\":false}"), std::string::npos);
    EXPECT_EQ(std::count(ok.out.begin(), ok.out.end(), '\n'), 5);
}

}  // namespace

namespace {

// Checks the files by their bytes: the RIFF and WAVE marks, the sample size, and a peak loud
// enough to rule out silence or faint noise.
TEST(HalvoSim, SoundsWritesEveryIdAsANonSilentSixteenBitWav) {
    auto dir = std::filesystem::temp_directory_path() / "halvo_sim_test_sounds";
    // Leftovers of an earlier run would spoil the count of files at the end and could hide a sound
    // that is no longer written.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(sim("sounds " + dir.string()).status, 0);
    std::vector<std::string> ids = {"jump0", "jump1", "jump2", "circuit", "levelMove", "levelStop",
                                    "bouncy", "switchPress", "monsterIdle0", "monsterIdle1",
                                    "monsterAttack0", "monsterAttack1", "monsterDie", "keyboard0",
                                    "keyboard1", "keyboard2", "keyboard3", "doorOpen", "step0",
                                    "step1", "step2", "die", "win", "tubeActive", "ambient",
                                    "menu1", "game1"};
    for (const auto& id : ids) {
        std::ifstream in(dir / (id + ".wav"), std::ios::binary);
        ASSERT_TRUE(in) << id;
        // The extra parentheses around the first iterator keep this from being read as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The plain WAV header takes 44 bytes, so anything longer has samples. Offset 34 in it is
        // the low byte of the bits per sample.
        ASSERT_GT(bytes.size(), 44u) << id;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 4), "WAVE");
        EXPECT_EQ(static_cast<unsigned char>(bytes[34]), 16u) << id << ": bits per sample";
        int peak = 0;
        // Samples are little-endian: bytes FF 7F make 32767, and 00 80 make -32768. The value is
        // held in an int, where even abs(-32768) fits, and the bound on i + 1 leaves out an odd
        // last byte.
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
            int v = static_cast<int16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
            peak = std::max(peak, std::abs(v));
        }
        // About a tenth of full scale, 32767.
        EXPECT_GT(peak, 3000) << id;
    }
    // The list above has 27 ids, so an extra file fails here as a lost one fails in the loop. A
    // new sound needs both its id in the list and a new count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 27);
}

}  // namespace

namespace {

using nlohmann::json;

// Parses each line as a document of its own. A blank or malformed line makes parse throw, which
// fails the test; empty output gives an empty vector.
std::vector<json> jsonLines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// Writes the script file and returns the option that names it, with a leading space so that it can
// be added straight to a command.
std::string editScript(const std::string& name, const std::string& text) { return " --script " + temp(name, text); }

// Canvas (12, 10) is engine (-500, -470): open sky at the top left of stage 1, the cell
// (-13, -12).
TEST(HalvoSim, EditPlacesRemovesZoomsAndPlaysThroughThePointer) {
    Result r = sim("edit 1" + editScript("edit.script",
                                         "# stage 1, stores in memory\n"
                                         "dump\n"
                                         "click addWire\n"
                                         "press 12 10\n"
                                         "release 12 10\n"
                                         "dump\n"
                                         "saved\n"
                                         "\n"
                                         "handle blocks 0 modRemove\n"
                                         "release 0 0\n"
                                         "dump\n"
                                         "wheel 1\n"
                                         "dump\n"
                                         "click btnPlay\n"
                                         "dump\n"));
    ASSERT_EQ(r.status, 0);
    auto out = jsonLines(r.out);
    // Four kinds of line go into the script but only `dump` and `saved` print, one line each: five
    // dumps and one `saved`. The references below name them in script order.
    ASSERT_EQ(out.size(), 6u) << r.out;
    const json &start = out[0], &placed = out[1], &saved = out[2], &removed = out[3], &zoomed = out[4], &played = out[5];
    EXPECT_EQ(start["key"], "1");
    EXPECT_EQ(start["editor"], true);
    EXPECT_EQ(start["scale"], 1);
    EXPECT_EQ(start["type"], "Block");
    EXPECT_EQ(start["palette"]["x"], 0);
    EXPECT_EQ(start["palette"]["y"], 200);
    EXPECT_EQ(start["halves"], json({{"top", 0}, {"bottom", 0}}));

    EXPECT_EQ(placed["type"], "Wire");
    const json& wires = placed["stage"]["wires"];
    ASSERT_EQ(wires.size(), start["stage"]["wires"].size() + 1);
    // The piece snaps down to its cell's corner: -500 / 40 is -12.5, which floors to -13, or -520
    // units; -470 / 40 is -11.75, which floors to -12, or -480. New pieces go to the end of their
    // list.
    EXPECT_EQ(wires.back()["x"], -520);
    EXPECT_EQ(wires.back()["y"], -480);
    EXPECT_EQ(wires.back()["half"], "top");
    EXPECT_EQ(placed["stage"]["blocks"], start["stage"]["blocks"]);  // a wire, nothing else
    ASSERT_TRUE(saved["slot"].is_string()) << saved;
    std::string slot = saved["slot"];
    std::size_t wireList = slot.find("<wires>");
    ASSERT_NE(wireList, std::string::npos);
    // The search starts at the list of wires, so an equal entry in a list before it cannot satisfy
    // the check.
    EXPECT_NE(slot.find("<b x=\"-13\" y=\"-12\" />", wireList), std::string::npos) << slot;
    EXPECT_EQ(saved["user"], saved["slot"]);

    // The remove handle of block 0 takes exactly that block out.
    json rest = placed["stage"]["blocks"];
    // Comparing the whole list also shows that the other blocks kept their order and their values.
    rest.erase(0);
    EXPECT_EQ(removed["stage"]["blocks"], rest);

    // One turn away zooms out; the palette keeps its size and its place on the screen.
    EXPECT_DOUBLE_EQ(zoomed["scale"].get<double>(), 0.9);
    // The palette is scaled by the inverse of the view, 1 / 0.9 or about 1.11, so the product on
    // the screen stays 1. Its bounds are compared with a small tolerance because that product is
    // rounded.
    EXPECT_DOUBLE_EQ(zoomed["palette"]["scale"].get<double>(), 1 / 0.9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(zoomed["palette"]["bounds"][i].get<double>(), removed["palette"]["bounds"][i].get<double>(), 1e-9);
    }

    // Play leaves the editor for the same stage: the key stays, while the chosen type and the
    // palette are gone.
    EXPECT_EQ(played["editor"], false);
    EXPECT_TRUE(played["type"].is_null());
    EXPECT_TRUE(played["palette"].is_null());
    EXPECT_EQ(played["key"], "1");
}

// Places two wires in neighbouring cells, since 40 pixels at scale 1 are one cell, and takes back
// the second. The output is the dump after the undo, the save at that point, and the dump after
// the redo.
TEST(HalvoSim, EditUndoesAndRedoesChanges) {
    Result r = sim("edit 1" + editScript("undo.script",
                                         "click addWire\n"
                                         "press 12 10\nrelease 12 10\n"
                                         "press 52 10\nrelease 52 10\n"
                                         "undo\ndump\nsaved\n"
                                         "redo\ndump\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    std::size_t one = out[0]["stage"]["wires"].size(), two = out[2]["stage"]["wires"].size();
    EXPECT_EQ(two, one + 1);
    EXPECT_EQ(out[0]["editor"], true);
    EXPECT_EQ(out[0]["type"], "Wire");  // the palette's choice outlives the undo
    // The undo reaches the save as well: the second wire, at canvas x 52 and so in cell -12, is no
    // longer in the slot.
    EXPECT_EQ(out[1]["slot"].get<std::string>().find("<b x=\"-12\" y=\"-12\" />"), std::string::npos);
}

// `slots` runs one slot tool on the stage store of a data dir, the arguments typed as fields.
TEST(HalvoSim, SlotsRunsOneToolOnTheStageStore) {
    auto dir = std::filesystem::temp_directory_path() / "halvo_sim_test_slots";
    // The slots must start from an empty data dir, or pieces of an earlier run would show up in
    // the store.
    std::filesystem::remove_all(dir);
    std::string at = " --data-dir " + dir.string();
    std::string err = (std::filesystem::temp_directory_path() / "halvo_sim_test_slots.err").string();
    auto said = [&] {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Asks the tool for the store each time, so the checks see what a new process finds in the
    // data dir.
    auto store = [&] { return sim("store vostrelHalvosEditorStage" + at).out; };
    // The field is read by its leading digits, so "2abc" means slot 2.
    EXPECT_EQ(sim("slots copy 2abc 30" + at, err).status, 0);
    EXPECT_NE(said().find("copying 2 to 30"), std::string::npos) << said();
    std::string text = temp("slot.txt", "a pasted text of enough characters");
    // Paste takes the text from standard input and stores it as it is, though it is no stage.
    EXPECT_EQ(sim("slots paste 40" + at + " < " + text).status, 0);
    EXPECT_NE(store().find("\"40\":\"a pasted text of enough characters\""), std::string::npos);
    // A field as typed: an empty one is ignored, said on standard error, and nothing changes.
    std::string before = store();
    // The quotes give the tool an argument that is present but empty. That is ignored with status
    // 0, whereas a field left out altogether, further down, is refused with status 2.
    EXPECT_EQ(sim("slots copy \"\" 7" + at, err).status, 0);
    EXPECT_NE(said().find("ignored: copyFrom is empty"), std::string::npos) << said();
    EXPECT_EQ(store(), before);
    // The export is what "/" shows, with no line break after it; play code starts 999.
    Result exported = sim("slots export" + at);
    EXPECT_EQ(exported.out.rfind("|1,<stage>", 0), 0u);
    EXPECT_NE(exported.out.find("|40,a pasted text of enough characters"), std::string::npos);
    EXPECT_NE(exported.out.back(), '\n');
    EXPECT_EQ(sim("slots play-code" + at + " < /dev/null").out, "999\n");
    EXPECT_EQ(sim("slots frob" + at).status, 2);
    EXPECT_EQ(sim("slots copy 1" + at).status, 2);
    std::filesystem::remove_all(dir);
}

TEST(HalvoSim, EditDragsThePaletteByItsTopBarAndSavesIntoTheDataDir) {
    // The first move only settles the bar under the pointer, so the checks use the difference
    // between dumps and need not know where on the bar it was held.
    Result drag = sim("edit 2" + editScript("drag.script",
                                            "hold topBar\n"
                                            "move 300 300\n"
                                            "frames 1\n"
                                            "dump\n"
                                            "move 400 250\n"
                                            "dump\n"
                                            "release 400 250\n"
                                            "move 100 100\n"
                                            "dump\n"));
    ASSERT_EQ(drag.status, 0);
    auto out = jsonLines(drag.out);
    ASSERT_EQ(out.size(), 3u);
    // From (300, 300) to (400, 250) the pointer goes 100 right and 50 up, and the palette must go
    // exactly as far.
    EXPECT_EQ(out[1]["palette"]["x"].get<double>() - out[0]["palette"]["x"].get<double>(), 100);
    EXPECT_EQ(out[1]["palette"]["y"].get<double>() - out[0]["palette"]["y"].get<double>(), -50);
    EXPECT_EQ(out[2]["palette"], out[1]["palette"]);  // let go over the bar: it stays

    auto dir = std::filesystem::temp_directory_path() / "halvo_sim_test_edit_data" / "nested";
    // Removes the parent too, so the tool has to make both levels of the directory before it can
    // save.
    std::filesystem::remove_all(dir.parent_path());
    std::string place = editScript("switch.script", "click addSwitch\npress 12 10\nrelease 12 10\n");
    ASSERT_EQ(sim("edit 1" + place + " --data-dir " + dir.string()).status, 0);
    std::ifstream file(dir / (std::string(halvo::STAGESTORE) + ".json"));
    ASSERT_TRUE(file);
    json store = json::parse(file);
    // Slots are kept under the stage's key as a string, so "1" is a name here and not an array
    // index.
    std::string slot = store["stages"]["1"];
    // The closing tags are part of the match, so the new switch is the only one in its list.
    EXPECT_NE(slot.find("<switches><b x=\"-13\" y=\"-12\" /></switches>"), std::string::npos) << slot;
    // Opened again on the same directory, the stage goes on from the save.
    Result again = sim("edit 1" + editScript("again.script", "dump\n") + " --data-dir " + dir.string());
    ASSERT_EQ(again.status, 0);
    auto reopened = jsonLines(again.out);
    ASSERT_EQ(reopened.size(), 1u);
    // The save holds cells and the dump units: cell (-13, -12) comes back as (-520, -480).
    EXPECT_EQ(reopened[0]["stage"]["switches"].back(), json({{"x", -520}, {"y", -480}, {"half", "top"}}));
    std::filesystem::remove_all(dir.parent_path());

    // A stage from a file has the key 0 and its own slot, empty until the first release.
    Result fromFile = sim("edit " + temp("edit.xml", halvo::FALLBACKSTAGE) +
                          editScript("file.script", "saved\npress 12 10\nrelease 12 10\nsaved\ndump\n"));
    ASSERT_EQ(fromFile.status, 0);
    auto lines = jsonLines(fromFile.out);
    ASSERT_EQ(lines.size(), 3u);
    // Opening a stage saves nothing, so both fields are null until an edit is let go.
    EXPECT_EQ(lines[0], json({{"slot", nullptr}, {"user", nullptr}}));
    // The script clicks no palette button, so what it places is the type chosen at the start, a
    // block one cell each way.
    EXPECT_NE(lines[1]["slot"].get<std::string>().find("<b x=\"-13\" y=\"-12\" sx=\"1\" sy=\"1\" />"), std::string::npos);
    EXPECT_EQ(lines[2]["key"], "0");
}

// Mistakes of form are found while the script is read, before its first command runs; a name or an
// index that needs the built stage is found only when its line is reached.
TEST(HalvoSim, EditRefusesBadScriptsNamingTheLine) {
    std::string err = std::filesystem::temp_directory_path() / "halvo_sim_test_edit_err.txt";
    auto said = [&] {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        const char* line;
        const char* message;
        bool runsFirst;  // found only when the script gets there
    } cases[] = {
        {"jump", "unknown command 'jump'", false},
        {"press 12 x", "bad number 'x'", false},
        {"wheel", "expected wheel D", false},
        {"frames 3 Q", "unknown key 'Q'", false},
        {"handle pipes 0 modRemove", "unknown list 'pipes'", false},
        {"click addNothing", "the palette has no 'addNothing'", true},
        {"handle blocks 999 modRemove", "no piece 999 in blocks", true},
        {"handle gate 0 modRemove", "gate 0 has no handle 'modRemove'", true},
    };
    for (const Case& c : cases) {
        Result r = sim("edit 1" + editScript("bad.script", std::string("dump\n# then\n") + c.line + "\n"), err);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(said(), std::string("halvo-sim: script line 3: ") + c.message + "\n") << c.line;
        // The leading dump tells the two kinds apart: it has printed when the mistake turns up
        // during the run, and has not when the script is refused beforehand.
        EXPECT_EQ(r.out.empty(), !c.runsFirst) << c.line;
    }
    // After Play there is no palette to press.
    Result played = sim("edit 1" + editScript("played.script", "click btnPlay\nclick addWire\n"), err);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(said(), "halvo-sim: script line 2: the stage is not in editor mode\n");

    std::string ok = editScript("ok.script", "dump\n");
    // No script, no stage, a `--key x`, a `--seed` with no value, and two stages. The first entry
    // is spelled as a std::string because a braced list in a range-for needs one common type.
    for (const std::string& args : {std::string("edit 1"), "edit" + ok, "edit 1" + ok + " --key x",
                                    "edit 1" + ok + " --seed", "edit 1 2" + ok}) {
        EXPECT_EQ(sim(args).status, 2) << args;
    }
}

}  // namespace
