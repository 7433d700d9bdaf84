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
#include "json_writer.h"
#include "platform/platform.h"
#include "replay.h"
#include "shell/catalogue.h"
#include "sim_common.h"
#include "sim/enemy.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

using namespace halvo;

namespace {

int usage() {
    std::cerr << "usage: halvo-sim export STAGE | dump STAGE [--editor] |\n"
                 "       run STAGE --inputs FILE [--frames N] [--seed S] [--editor] |\n"
                 "       time STAGE --inputs FILE [--frames N] | sounds DIR |\n"
                 "       verify | catalogue | store NAME [--data-dir DIR]\n"
                 "  STAGE is a file path, or - for standard input; run also takes a built-in\n"
                 "  stage's number\n"
                 "  verify plays the built-in stages with their solutions (exit 1 unless all are won)\n";
    return EXIT_BADINPUT;
}

struct Built {
    Platform platform;
    std::unique_ptr<HalvosEngine> engine;
};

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

const char* halfOf(const HalvosEngine& e, const Node& n) {
    const Node* p = n.parent();
    if (p == e.blockLayerTop.get() || p == e.wireLayerTop.get() || p == e.carryLayerTop.get()) {
        return "top";
    }
    if (p == e.blockLayerBottom.get() || p == e.wireLayerBottom.get() ||
        p == e.carryLayerBottom.get()) {
        return "bottom";
    }
    return n.y < 0 ? "top" : "bottom";
}

void blocks(JsonWriter& j, const HalvosEngine& e, const char* name,
            const PieceList<BuildingBlock>& list, bool isDoor, bool isTube) {
    j.key(name).beginArray();
    for (const auto& b : list) {
        j.beginObject()
            .member("x", b->x)
            .member("y", b->y)
            .member("sx", b->scaleX)
            .member("sy", b->scaleY)
            .member("half", halfOf(e, *b))
            .member("tubePos", b->tubePos)
            .member("look", b->currentLabel());
        if (isDoor) j.member("door", b->door);
        if (isTube) j.member("tubeActive", b->tubeActive);
        j.endObject();
    }
    j.endArray();
}

template <typename List>
void cells(JsonWriter& j, const HalvosEngine& e, const char* name, const List& list) {
    j.key(name).beginArray();
    for (const auto& p : list) {
        j.beginObject().member("x", p->x).member("y", p->y).member("half", halfOf(e, *p)).endObject();
    }
    j.endArray();
}

void backdrop(JsonWriter& j, const Raster* r) {
    if (!r) {
        j.null();
        return;
    }
    j.beginObject()
        .member("x", r->x)
        .member("y", r->y)
        .member("width", r->width)
        .member("height", r->height)
        .endObject();
}

std::string dump(const HalvosEngine& e) {
    JsonWriter j;
    j.beginObject();
    blocks(j, e, "blocks", e.blocks, false, false);
    blocks(j, e, "tubeBlocks", e.tubeBlocks, false, true);
    blocks(j, e, "doors", e.doors, true, false);
    blocks(j, e, "lavas", e.lavas, false, false);
    j.key("wires").beginArray();
    for (const auto& w : e.wires) {
        j.beginObject()
            .member("x", w->x)
            .member("y", w->y)
            .member("half", halfOf(e, *w))
            .member("touching", w->touching)
            .member("active", w->active)
            .endObject();
    }
    j.endArray();
    cells(j, e, "batts", e.batts);
    cells(j, e, "switches", e.switches);
    cells(j, e, "bouncies", e.bouncies);
    cells(j, e, "tazers", e.tazers);
    j.key("keys").beginArray();
    for (const auto& k : e.keys) {
        j.beginObject()
            .member("x", k->x)
            .member("y", k->y)
            .member("half", halfOf(e, *k))
            .member("type", k->type)
            .endObject();
    }
    j.endArray();
    j.key("enemies").beginArray();
    for (const auto& m : e.enemies) {
        j.beginObject()
            .member("x", m->x)
            .member("y", m->y)
            .member("startx", m->startx)
            .member("starty", m->starty)
            .endObject();
    }
    j.endArray();
    j.key("gate").beginObject();
    j.member("x", e.gate->x).member("y", e.gate->y).member("half", halfOf(e, *e.gate));
    j.endObject();
    j.key("backdrop").beginObject();
    j.key("top");
    backdrop(j, e.backdropTop.get());
    j.key("bottom");
    backdrop(j, e.backdropBottom.get());
    j.endObject();
    j.endObject();
    return j.str();
}

}  // namespace

// Every cue and both music pieces as 16-bit WAV files, for listening and for checks.
int writeSounds(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<std::string> ids = cueSoundIds();
    for (const auto& m : musicIds()) ids.push_back(m);
    for (const auto& id : ids) {
        Pcm pcm;
        std::string path = (std::filesystem::path(dir) / (id + ".wav")).string();
        if (!synthesizeSound(id, pcm) || !writeWav(pcm, path)) {
            std::cerr << "halvo-sim: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string& cmd = args[0];
    std::string error;
    if (cmd == "export" || cmd == "dump") {
        bool editor = false;
        std::string source;
        for (std::size_t i = 1; i < args.size(); ++i) {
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
        if (cmd == "export") std::cout << writeStageText(b.engine->describe());
        else std::cout << dump(*b.engine) << "\n";
        return 0;
    }
    if (cmd == "run") return runCommand(args);
    if (cmd == "time") return timeCommand(args);
    if (cmd == "verify") return verifyCommand(args);
    if (cmd == "store") return storeCommand(args);
    if (cmd == "catalogue") {
        if (args.size() != 1) return usage();
        std::cout << CATALOGUETEXT << std::flush;
        return 0;
    }
    if (cmd == "sounds") {
        if (args.size() != 2) return usage();
        return writeSounds(args[1]);
    }
    return usage();
}
