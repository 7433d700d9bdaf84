// `halvo-sim edit`: opens a stage in the editor on a headless shell, as the select screen's
// editor box does, and drives it with a script of frames, pointer events and wheel turns,
// printing the stage and what was saved whenever the script asks. Every press, move and
// release goes through the same hit test and handlers as the game's mouse, and the end of a
// stage goes where the game goes: the next stage after a win, else the select screen.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dump.h"
#include "json_writer.h"
#include "sim_common.h"
#include "audio/sound_control.h"
#include "editor/editor_mode.h"
#include "platform/events.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/fallback_stage.h"
#include "shell/halvos_main.h"
#include "sim/enemy.h"
#include "sim/engine.h"
#include "sim/key_script.h"
#include "world/leading_integer.h"
#include "world/stage_text.h"

namespace halvo {

namespace {

constexpr const char* USAGE = "usage: edit STAGE --script FILE [--key N] [--data-dir DIR] [--seed S]";

// The palette's children a script may press, besides its items (every name starting "add").
constexpr const char* PALETTECONTROLS[] = {"topBar", "btnRestart", "btnPlay", "btnTrace", "btnTest", "btnUndo", "btnRedo"};
constexpr const char* HANDLES[] = {"modMove", "modScale", "modRemove"};
constexpr const char* LISTS[] = {"blocks", "tubeBlocks", "doors", "lavas", "wires", "batts",
                                 "switches", "bouncies", "tazers", "keys", "enemies", "gate"};

enum class Op { frames, press, move, release, wheel, click, hold, handle, dump, saved, undo, redo };

struct Command {
    Op op = Op::dump;
    int line = 0;
    int64_t count = 0;      // frames
    std::vector<int> keys;  // frames: the keys held
    Point at;               // press, move, release
    double delta = 0;       // wheel
    std::string name;       // click, hold, handle
    std::string list;       // handle
    std::size_t index = 0;  // handle
};

struct ScriptError {
    int line;
    std::string why;
};

std::string inQuotes(const std::string& s) { return "'" + s + "'"; }

template <typename T>
bool whole(const std::string& word, T& out) {
    auto r = std::from_chars(word.data(), word.data() + word.size(), out);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

bool isOneOf(const std::string& word, const auto& names) {
    for (const char* n : names) {
        if (word == n) return true;
    }
    return false;
}

// Reads the whole script before anything runs, so a mistake anywhere in it changes nothing.
std::optional<ScriptError> parseScript(const std::string& text, std::vector<Command>& out) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream wordsIn(line);
        std::vector<std::string> words;
        for (std::string w; wordsIn >> w;) words.push_back(w);
        if (words.empty()) continue;
        Command c;
        c.line = lineNo;
        const std::string& cmd = words[0];
        auto fail = [&](const std::string& why) { return ScriptError{lineNo, why}; };
        auto expect = [&](std::size_t min, std::size_t max, const char* form) -> std::optional<ScriptError> {
            if (words.size() < min + 1 || words.size() > max + 1) return fail("expected " + std::string(form));
            return std::nullopt;
        };
        auto number = [&](std::size_t i, double& v) -> std::optional<ScriptError> {
            if (!whole(words[i], v) || !std::isfinite(v)) return fail("bad number " + inQuotes(words[i]));
            return std::nullopt;
        };
        std::optional<ScriptError> e;
        if (cmd == "frames") {
            c.op = Op::frames;
            if ((e = expect(1, 2, "frames N [KEYS]"))) return e;
            // The count and keys of an inputs file's line, read by the same rules.
            std::vector<Hold> holds;
            std::string error;
            if (!parseInputs(words[1] + " " + (words.size() > 2 ? words[2] : "-"), holds, error)) {
                auto colon = error.find(": ");
                return fail(colon == std::string::npos ? error : error.substr(colon + 2));
            }
            c.count = holds.at(0).frames;
            c.keys = holds.at(0).keys;
        } else if (cmd == "press" || cmd == "move" || cmd == "release") {
            c.op = cmd == "press" ? Op::press : cmd == "move" ? Op::move : Op::release;
            if ((e = expect(2, 2, (cmd + " X Y").c_str())) || (e = number(1, c.at.x)) || (e = number(2, c.at.y))) return e;
        } else if (cmd == "wheel") {
            c.op = Op::wheel;
            if ((e = expect(1, 1, "wheel D")) || (e = number(1, c.delta))) return e;
        } else if (cmd == "click" || cmd == "hold") {
            c.op = cmd == "click" ? Op::click : Op::hold;
            if ((e = expect(1, 1, (cmd + " NAME").c_str()))) return e;
            c.name = words[1];
            if (!c.name.starts_with("add") && !isOneOf(c.name, PALETTECONTROLS)) {
                return fail("unknown palette name " + inQuotes(c.name));
            }
        } else if (cmd == "handle") {
            c.op = Op::handle;
            if ((e = expect(3, 3, "handle LIST I NAME"))) return e;
            c.list = words[1];
            c.name = words[3];
            if (!isOneOf(c.list, LISTS)) return fail("unknown list " + inQuotes(c.list));
            if (!whole(words[2], c.index)) return fail("bad index " + inQuotes(words[2]));
            if (!isOneOf(c.name, HANDLES)) return fail("unknown handle " + inQuotes(c.name));
        } else if (cmd == "dump" || cmd == "saved" || cmd == "undo" || cmd == "redo") {
            c.op = cmd == "dump" ? Op::dump : cmd == "saved" ? Op::saved : cmd == "undo" ? Op::undo : Op::redo;
            if ((e = expect(0, 0, cmd.c_str()))) return e;
        } else {
            return fail("unknown command " + inQuotes(cmd));
        }
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

// The piece at `index` of the dump's list `list`, or none past its end.
const Node* pieceOf(const HalvosEngine& e, const std::string& list, std::size_t index) {
    auto at = [&](const auto& pieces) -> const Node* { return index < pieces.size() ? pieces[index].get() : nullptr; };
    if (list == "blocks") return at(e.blocks);
    if (list == "tubeBlocks") return at(e.tubeBlocks);
    if (list == "doors") return at(e.doors);
    if (list == "lavas") return at(e.lavas);
    if (list == "wires") return at(e.wires);
    if (list == "batts") return at(e.batts);
    if (list == "switches") return at(e.switches);
    if (list == "bouncies") return at(e.bouncies);
    if (list == "tazers") return at(e.tazers);
    if (list == "keys") return at(e.keys);
    if (list == "enemies") return at(e.enemies);
    return index == 0 ? e.gate.get() : nullptr;
}

// The middle of what a node draws, in window pixels.
Point middle(const Node& n) {
    Rect r = n.bounds();
    return n.localToGlobal({r.x + r.width / 2, r.y + r.height / 2});
}

class Session {
public:
    Session(Platform& p, HalvosMain& s, std::string key) : platform_(p), shell_(s), key_(std::move(key)) {}

    // Runs one command; a command the running stage cannot take is an error of its line.
    std::optional<ScriptError> run(const Command& c) {
        DisplayRoot& root = platform_.root;
        auto fail = [&](const std::string& why) { return ScriptError{c.line, why}; };
        switch (c.op) {
        case Op::frames:
            for (int64_t i = 0; i < c.count; ++i) {
                hold(c.keys);
                platform_.runFrame();
            }
            return std::nullopt;
        case Op::press: root.dispatchPointerDown(c.at.x, c.at.y); break;
        case Op::move: root.dispatchPointerMove(c.at.x, c.at.y); break;
        case Op::release: root.dispatchPointerUp(c.at.x, c.at.y); break;
        case Op::wheel: root.pointer.turnWheel(c.delta); break;
        case Op::click:
        case Op::hold: {
            if (!shell_.editorMode) return fail("the stage is not in editor mode");
            Clip* part = shell_.editorMode->edwin->part(c.name);
            if (!part) return fail("the palette has no " + inQuotes(c.name));
            Point at = middle(*part);
            root.dispatchPointerDown(at.x, at.y);
            platform_.releaseDeferred();
            if (c.op == Op::click) root.dispatchPointerUp(at.x, at.y);
            break;
        }
        case Op::handle: {
            if (!shell_.editorMode || !shell_.engine) return fail("the stage is not in editor mode");
            const Node* piece = pieceOf(*shell_.engine, c.list, c.index);
            if (!piece) return fail("no piece " + std::to_string(c.index) + " in " + c.list);
            Clip* handle = shell_.editorMode->handleOf(*piece, c.name);
            if (!handle) return fail(c.list + " " + std::to_string(c.index) + " has no handle " + inQuotes(c.name));
            Point at = middle(*handle);
            root.dispatchPointerDown(at.x, at.y);
            break;
        }
        case Op::dump: std::cout << dumpLine() << "\n"; break;
        case Op::saved: std::cout << savedLine() << "\n"; break;
        case Op::undo:
        case Op::redo:
            // What Ctrl+Z and Ctrl+Y do.
            if (!shell_.editorMode) return fail("the stage is not in editor mode");
            if (c.op == Op::undo) shell_.editorMode->undo();
            else shell_.editorMode->redo();
            break;
        }
        // As the backend does after every event: what the handlers dropped is freed now.
        platform_.releaseDeferred();
        return std::nullopt;
    }

private:
    // Lets go of the keys no longer held and presses the new ones, before a frame, as the
    // keyboard delivers them; keys stay down from one `frames` to the next that holds them.
    void hold(const std::vector<int>& want) {
        for (int code : std::vector<int>(down_)) {
            if (std::find(want.begin(), want.end(), code) != want.end()) continue;
            std::erase(down_, code);
            KeyEvent e{code};
            platform_.root.dispatchKeyUp(e);
            platform_.releaseDeferred();
        }
        for (int code : want) {
            if (std::find(down_.begin(), down_.end(), code) != down_.end()) continue;
            down_.push_back(code);
            KeyEvent e{code};
            platform_.root.dispatchKeyDown(e);
            platform_.releaseDeferred();
        }
    }

    std::string dumpLine() const {
        JsonWriter j;
        j.beginObject();
        const HalvosEngine* e = shell_.engine;
        EditorMode* ed = e && e->editor ? shell_.editorMode : nullptr;
        j.key("key");
        if (e) j.value(e->stageNum);
        else j.null();
        j.member("editor", ed != nullptr);
        j.key("scale");
        if (e) j.value(e->scaleX);
        else j.null();
        j.key("type");
        if (ed) j.value(ed->edwin->type);
        else j.null();
        j.key("palette");
        if (ed) {
            const EditorWindow& w = *ed->edwin;
            Rect b = w.bounds(&platform_.root);
            j.beginObject().member("x", w.x).member("y", w.y).member("scale", ed->edwinLayer->scaleX);
            j.key("bounds").beginArray().value(b.x).value(b.y).value(b.right()).value(b.bottom()).endArray();
            j.endObject();
        } else {
            j.null();
        }
        j.key("halves");
        if (e) j.beginObject().member("top", e->blockLayerTop->x).member("bottom", e->blockLayerBottom->x).endObject();
        else j.null();
        j.key("stage");
        if (e) dumpStage(j, *e);
        else j.null();
        j.endObject();
        return j.str();
    }

    std::string savedLine() const {
        JsonWriter j;
        j.beginObject();
        auto n = leadingInteger(key_);
        // Read without the stores' own accessors, which would add an empty field to a store.
        auto slotOf = [&](const LocalStore* store) -> const nlohmann::json* {
            if (!store || !n) return nullptr;
            auto stages = store->data.find("stages");
            if (stages == store->data.end() || !stages->is_object()) return nullptr;
            auto slot = stages->find(slots::key(*n));
            return slot == stages->end() ? nullptr : &*slot;
        };
        const nlohmann::json* slot = slotOf(shell_.stageStore.get());
        j.key("slot");
        if (slot && slot->is_string()) j.value(slot->get<std::string>());
        else j.null();
        const nlohmann::json* record = slotOf(shell_.userStageStore.get());
        j.key("user");
        if (record && record->is_object() && record->contains("xml") && (*record)["xml"].is_string()) {
            j.value((*record)["xml"].get<std::string>());
        } else {
            j.null();
        }
        j.endObject();
        return j.str();
    }

    Platform& platform_;
    HalvosMain& shell_;
    std::string key_;
    std::vector<int> down_;
};

int bad(const std::string& why) {
    std::cout.flush();
    std::cerr << "halvo-sim: " << why << "\n";
    return EXIT_BADINPUT;
}

int bad(const ScriptError& e) { return bad("script line " + std::to_string(e.line) + ": " + e.why); }

}  // namespace

int editCommand(const std::vector<std::string>& args) {
    std::string source, script, key, dataDir;
    uint64_t seed = 1;
    bool haveScript = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--script") {
            auto v = value();
            if (!v || v->empty()) return bad("--script needs a file");
            script = *v;
            haveScript = true;
        } else if (a == "--key") {
            auto v = value();
            if (!v || !spellsInteger(*v)) return bad("--key needs a stage number");
            key = std::to_string(*leadingInteger(*v));
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v || v->empty()) return bad("--data-dir needs a directory");
            dataDir = *v;
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return bad("--seed needs a number");
            if (!whole(*v, seed)) return bad("bad number for --seed: " + *v);
        } else if (source.empty() && !a.empty()) {
            source = a;
        } else {
            return bad("unexpected argument " + a);
        }
    }
    if (source.empty() || !haveScript) return bad(USAGE);
    if (source == "-" && script == "-") return bad("the stage and the script cannot both be standard input");

    std::string error, scriptText;
    std::vector<Command> commands;
    if (!readStage(script, scriptText, error, "script")) return bad(error);
    if (auto e = parseScript(scriptText, commands)) return bad(*e);

    // A stage number that is not a file names a built-in stage.
    bool builtIn = spellsInteger(source) && !std::filesystem::exists(source);
    int64_t number = builtIn ? leadingInteger(source).value_or(0) : 0;
    StageDescription stage;
    if (!builtIn) {
        std::string text;
        if (!readStage(source, text, error) || !readStageText(text, stage, error)) return bad(error);
    }
    if (key.empty()) key = builtIn ? std::to_string(number) : "0";
    if (!dataDir.empty()) {
        // As the game does at start: the directory is made, and one that cannot be is refused.
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) return bad("cannot make data dir " + dataDir + ": " + ec.message());
    }

    Platform platform(std::make_unique<RecordingAudio>(), seed);
    platform.dataDir = dataDir;  // none: the stores live in memory
    SoundControl::attach(platform.audio.get(), &platform.random);
    // A window of the canvas's size: window pixels are canvas units.
    platform.root.dispatchResize(static_cast<int>(HalvoWrapper::CANVASWIDTH), static_cast<int>(HalvoWrapper::CANVASHEIGHT));
    HalvosMain shell(platform);
    platform.root.addChild(&shell);
    shell.init();
    if (builtIn && key == std::to_string(number)) {
        shell.runStage(key, true, true);
    } else if (builtIn) {
        // Stage N's text under another key: what the select screen would open, saved elsewhere.
        std::string text;
        auto stages = shell.stageStore->data.find("stages");
        if (stages != shell.stageStore->data.end() && stages->is_object()) text = slots::text(*stages, number);
        auto it = shell.stages.find(number);
        if (text.empty() && it != shell.stages.end()) text = it->second;
        if (text.empty() || !shell.buildEngine(text, true, key)) shell.buildEngine(std::string(FALLBACKSTAGE), true, key);
    } else {
        shell.buildEngine(stage, true, key);
    }
    platform.releaseDeferred();

    Session session(platform, shell, key);
    int status = 0;
    for (const Command& c : commands) {
        if (auto e = session.run(c)) {
            status = bad(*e);
            break;
        }
    }
    std::cout.flush();
    platform.root.removeChild(&shell);
    return status;
}

}  // namespace halvo
