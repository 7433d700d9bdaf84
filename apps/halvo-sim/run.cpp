// `halvo-sim run`: plays a stage headless with scripted keys and prints one JSON line per
// frame, so a stage's solution can be checked and a change in the rules shows as a diff.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "json_writer.h"
#include "replay.h"
#include "sim_common.h"
#include "audio/sound_control.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "sim/enemy.h"
#include "sim/engine.h"
#include "sim/player.h"
#include "world/leading_integer.h"
#include "world/stage_text.h"

namespace halvo {

namespace {

// Both sides must agree for a piece to count as held: its carried pointer names a carrier, and
// that carrier's carrying must point back at it. A key whose carried is the player while the
// player carries nothing, or another piece, prints as "spent", as does one whose carrier is
// neither the player nor in the enemies list.
const char* carriedBy(const Carriable& c, const HalvosEngine& e) {
    if (!c.carried) return "none";
    if (c.carried == e.player.get()) return e.player->carrying == &c ? "player" : "spent";
    for (const auto& m : e.enemies) {
        if (c.carried == m.get()) return m->carrying == &c ? "monster" : "spent";
    }
    return "spent";
}

// Carriables print with their layer's offset added, while the player's and the enemies' x go out
// as stored.
double engineX(const Node& n) { return n.x + layerOffset(n); }

// Builds one frame's JSON object by reading the engine without changing it. The player and both
// block layers are dereferenced unchecked, so the engine must be fully built. Members keep a fixed
// order, so traces of two runs can be compared line by line.
std::string traceLine(int64_t frame, const HalvosEngine& e, const Runner& shell,
                      const std::vector<std::string>& cues) {
    JsonWriter j;
    j.beginObject().member("frame", static_cast<double>(frame));
    const Player& p = *e.player;
    j.key("player").beginObject();
    j.member("x", p.x).member("y", p.y).member("vx", p.v.x).member("vy", p.v.y);
    j.member("grounded", p.grounded).member("walled", p.walled).member("anim", p.anim);
    j.member("tilt", p.rotation).member("facing", p.scaleX).member("alpha", p.alpha);
    // With neither pointer set the answer is "none". "travel" needs both set to the same tube; one
    // set alone, or two different tubes, gives "partner".
    const char* tube = !p.inTube && !p.inMoveTube ? "none"
                       : p.inMoveTube && p.inMoveTube == p.inTube ? "travel" : "partner";
    j.member("tube", tube);
    j.key("carrying");
    if (!p.carrying) j.null();
    else if (p.carrying->kind == PieceKind::Key) j.value("key");
    else if (p.carrying->kind == PieceKind::Battery) j.value("battery");
    else if (p.carrying->kind == PieceKind::BouncyBlock) j.value("bouncy");
    else j.value("tazer");
    j.endObject();
    j.key("halves").beginObject();
    // Only the first element spells out std::pair: the list's type is deduced from it, and the
    // second braces convert to that type.
    for (auto [name, layer] : {std::pair{"top", e.blockLayerTop.get()}, {"bottom", e.blockLayerBottom.get()}}) {
        j.key(name).beginObject().member("offset", layer->x).member("X", layer->X).member("moving", layer->moving).endObject();
    }
    j.endObject();
    j.member("win", e.win).member("dead", e.dead);
    j.key("cues").beginArray();
    for (const auto& c : cues) j.value(c);
    j.endArray();
    j.key("doors").beginArray();
    for (const auto& d : e.doors) {
        j.beginObject().member("kind", d->door).member("alpha", d->alpha).member("galpha", d->galpha).endObject();
    }
    j.endArray();
    j.key("tubes").beginArray();
    for (const auto& t : e.tubeBlocks) j.beginObject().member("active", t->tubeActive).member("anim", t->anim).endObject();
    j.endArray();
    j.key("wires").beginArray();
    for (const auto& w : e.wires) j.beginObject().member("active", w->active).member("touching", w->touching).endObject();
    j.endArray();
    j.key("switches").beginArray();
    for (const auto& s : e.switches) j.beginObject().member("active", s->active).endObject();
    j.endArray();
    j.key("carriables").beginArray();
    // The kind printed comes from the list a piece is stored in, not from its own kind field.
    auto carriable = [&](const Carriable& c, const char* kind) {
        j.beginObject().member("kind", kind).member("x", engineX(c)).member("y", c.y);
        j.member("carried", carriedBy(c, e)).endObject();
    };
    for (const auto& c : e.batts) carriable(*c, "battery");
    for (const auto& c : e.keys) carriable(*c, "key");
    for (const auto& c : e.tazers) carriable(*c, "tazer");
    for (const auto& c : e.bouncies) carriable(*c, "bouncy");
    j.endArray();
    j.key("enemies").beginArray();
    for (const auto& m : e.enemies) {
        j.beginObject().member("x", m->x).member("y", m->y).member("vx", m->v.x).member("vy", m->v.y);
        j.member("dead", m->dead).member("anim", m->anim).endObject();
    }
    j.endArray();
    j.key("ended");
    // Stays null until stageEnd has run. As replay still reports the frame in which that happens,
    // only a trace's last line can hold the result.
    if (shell.ended) j.beginObject().member("won", shell.won).endObject();
    else j.null();
    j.endObject();
    return j.str();
}

}  // namespace

namespace {

auto bad(const std::string& why) {
    std::cerr << "halvo-sim: " << why << "\n";
    return EXIT_BADINPUT;
}

}  // namespace

// Arguments and both texts are checked before anything is built, so a failure returns with
// platform and shell still null, which the destructor allows for. args[0] is skipped as the
// command's name.
bool ReplayRun::start(const std::vector<std::string>& args, bool takesSeedAndEditor, const char* usage) {
    std::string source, inputs;
    bool editor = false;
    uint64_t seed = 1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value it takes, so the loop doesn't read it again as an argument.
        // Whatever comes next is taken, even another option: "--frames --seed" fails as a bad
        // number.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        bool optional = a == "--seed" || a == "--editor";
        if (optional && !takesSeedAndEditor) {
            status = bad("unexpected argument " + a);
            return false;
        }
        if (a == "--inputs") {
            auto v = value();
            if (!v) {
                status = bad("--inputs needs a file");
                return false;
            }
            inputs = *v;
        } else if (a == "--frames" || a == "--seed") {
            auto v = value();
            if (!v) {
                status = bad(a + " needs a number");
                return false;
            }
            uint64_t n = 0;
            auto r = std::from_chars(v->data(), v->data() + v->size(), n);
            // The whole word must be digits that fit: "12x" stops early, "-5" has no unsigned
            // reading, and a number over 64 bits gives a range error.
            if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
                status = bad("bad number for " + a + ": " + *v);
                return false;
            }
            // Clamped before the cast, since a larger value would turn negative and replay would
            // then play no frame.
            if (a == "--frames") frames = static_cast<int64_t>(std::min<uint64_t>(n, INT64_MAX));
            else seed = n;
        } else if (a == "--editor") {
            editor = true;
        } else if (source.empty()) {
            source = a;
        } else {
            status = bad("unexpected argument " + a);
            return false;
        }
    }
    if (source.empty() || inputs.empty()) {
        status = bad(usage);
        return false;
    }

    std::string error, inputsText, stageText;
    if (!readStage(inputs, inputsText, error, "inputs file") || !parseInputs(inputsText, holds, error)) {
        status = bad(error);
        return false;
    }
    // A stage number that is not a file names a built-in stage.
    bool number = spellsInteger(source) && !std::filesystem::exists(source);
    StageDescription stage;
    if (!number && (!readStage(source, stageText, error) || !readStageText(stageText, stage, error))) {
        status = bad(error);
        return false;
    }

    // The audio must be a RecordingAudio, because replay and runCommand cast to it unchecked. The
    // default seed of 1 is also the one verify plays with.
    platform = std::make_unique<Platform>(std::make_unique<RecordingAudio>(), seed);
    // Attached before the shell starts, so that sounds made while the stage is built can reach the
    // log.
    SoundControl::attach(platform->audio.get(), &platform->random);
    shell = std::make_unique<Runner>(*platform);
    platform->root.addChild(shell.get());
    shell->init();
    if (number) shell->runStage(source, editor);
    else shell->buildEngine(stage, editor, "1");
    return true;
}

// The root holds a plain pointer to the shell, so the shell is taken out while both still exist.
// The members then go in reverse order, shell before platform.
ReplayRun::~ReplayRun() {
    if (shell) platform->root.removeChild(shell.get());
}

int runCommand(const std::vector<std::string>& args) {
    ReplayRun r;
    if (!r.start(args, true, "usage: run STAGE --inputs FILE [--frames N] [--seed S] [--editor]")) return r.status;
    Platform& platform = *r.platform;
    Runner& shell = *r.shell;
    std::vector<Hold>& holds = r.holds;
    int64_t frames = r.frames;
    // This reference stays good after the stage ends, because stageEnd pauses and detaches the
    // engine but doesn't destroy it.
    HalvosEngine& engine = *shell.engine;
    auto& audio = static_cast<RecordingAudio&>(*platform.audio);
    // Picks the sounds started from a log position onwards, leaving out music and stops. With mark
    // 5 and entries 5 music, 6 a started cue and 7 a stop, only entry 6's id is returned.
    auto cuesSince = [&](std::size_t from) {
        std::vector<std::string> ids;
        for (std::size_t i = from; i < audio.log.size(); ++i) {
            if (audio.log[i].start && !audio.log[i].music) ids.push_back(audio.log[i].id);
        }
        return ids;
    };
    // Frame 0 is the stage as built, before any key; mark 0 gives it all cues logged during the
    // setup.
    std::cout << traceLine(0, engine, shell, cuesSince(0)) << "\n";

    replay(platform, shell, holds, frames, [&](int64_t frame, std::size_t mark) {
        std::cout << traceLine(frame, engine, shell, cuesSince(mark)) << "\n";
    });
    std::cout.flush();
    return 0;
}

// Only runFrame is timed, so the key script's work is left out, and a frame whose keys end the
// stage adds no time.
int timeCommand(const std::vector<std::string>& args) {
    ReplayRun r;
    if (!r.start(args, false, "usage: time STAGE --inputs FILE [--frames N]")) return r.status;
    std::vector<double> micros;
    replay(*r.platform, *r.shell, r.holds, r.frames, [](int64_t, std::size_t) {}, &micros);
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    // Takes the nearest rank: for 150 frames, 0.99 gives ceil(148.5) - 1 = 148, the 149th smallest
    // time. The empty case returns first, as 0 - 1 would wrap round to a huge index.
    auto at = [&](double share) {
        if (sorted.empty()) return 0.0;
        auto k = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size()))) - 1;
        return sorted[std::min(k, sorted.size() - 1)];
    };
    JsonWriter j;
    j.beginObject().member("frames", static_cast<double>(micros.size()));
    j.member("median_us", at(0.5)).member("p99_us", at(0.99)).member("max_us", sorted.empty() ? 0.0 : sorted.back());
    j.endObject();
    std::cout << j.str() << std::endl;
    return 0;
}

}  // namespace halvo
