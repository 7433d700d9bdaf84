/*
 * Decides whether a submitted stage may be published, answering nothing on a pass and a status
 * with a sentence on a refusal. checkForm judges the fields' text and sizes; checkSolution reads
 * the stage, builds an engine on a platform of its own and replays the recorded keys until the
 * engine reports its end, the frames run out or the budget is spent. checkForm has to come first,
 * since seedOf turns a malformed seed into some number without complaint.
 */
#include "server/publish_checks.h"

#include <time.h>

#include <charconv>
#include <memory>
#include <vector>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/engine.h"
#include "sim/key_script.h"
#include "sim/make_engine.h"
#include "world/stage_text.h"

namespace halvo::server {

namespace {

// The processor time this thread has used: what the budget of a check counts, so that checks
// running side by side on a busy machine are not cut short by each other.
std::chrono::nanoseconds threadCpuTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The next character of well-formed UTF-8 (no overlong forms, no surrogates), or none.
std::optional<char32_t> nextChar(std::string_view s, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(at);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // `at + extra` is the index of the character's last byte, so a sequence cut off by the end of
    // the text is refused before any byte past it is read.
    if (extra < 0 || at + extra >= s.size()) return std::nullopt;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value each length may carry: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    at += extra + 1;
    return c;
}

bool printable(char32_t c) {
    // The control characters of both ranges, and the line and paragraph separators.
    return !(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029);
}

}  // namespace

bool textual(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        auto c = nextChar(text, at);
        if (!c || *c == 0) return false;
    }
    return true;
}

bool listable(std::string_view text, std::size_t most) {
    std::size_t count = 0, at = 0;
    bool visible = false;
    while (at < text.size()) {
        auto c = nextChar(text, at);
        if (!c || !printable(*c) || *c == '|' || *c == ',') return false;
        visible = visible || *c != ' ';
        // Characters are counted, not bytes: with `most` at 40, forty two-byte letters pass and a
        // forty-first ends the scan.
        if (++count > most) return false;
    }
    return count > 0 && visible;
}

uint64_t seedOf(const PublishForm& form) {
    uint64_t seed = 0;
    std::from_chars(form.seed.data(), form.seed.data() + form.seed.size(), seed);
    return seed;
}

std::optional<Refusal> checkForm(const PublishForm& form) {
    if (!listable(form.name, CheckLimits::MAXNAME)) {
        return Refusal{400, "give the stage a name of 1 to 40 printable characters, without | or ,"};
    }
    if (!listable(form.user, CheckLimits::MAXUSER)) {
        return Refusal{400, "give an author name of 1 to 24 printable characters, without | or ,"};
    }
    if (form.xml.size() > CheckLimits::MAXXML) {
        return Refusal{413, "the stage text is larger than 256 KiB: make the stage smaller"};
    }
    if (!textual(form.xml)) return Refusal{422, "the stage text is not UTF-8 text"};
    if (!textual(form.inputs)) return Refusal{422, "the solution is not UTF-8 text"};
    uint64_t seed = 0;
    const char* end = form.seed.data() + form.seed.size();
    // from_chars takes no plus sign or leading space, and no minus for an unsigned number, so +1
    // and -1 fail; 7x stops short of `end`, and 18446744073709551616 is out of range.
    auto [stop, ec] = std::from_chars(form.seed.data(), end, seed);
    if (form.seed.empty() || ec != std::errc() || stop != end) {
        return Refusal{400, "the seed must be a whole number from 0 up"};
    }
    return std::nullopt;
}

std::optional<Refusal> checkSolution(const PublishForm& form, const CheckLimits& limits) {
    const auto started = threadCpuTime();
    StageDescription stage;
    std::string error;
    bool hadGate = false;
    if (!readStageText(form.xml, stage, error, &hadGate)) {
        return Refusal{422, "the stage text cannot be read: " + error};
    }
    if (!hadGate) return Refusal{422, "the stage has no gate: place one so that it can be won"};
    std::vector<Hold> holds;
    if (!parseInputs(form.inputs, holds, error)) {
        return Refusal{422, "the solution cannot be read: " + error};
    }
    if (inputFrames(holds) > CheckLimits::MAXSOLUTIONFRAMES) {
        return Refusal{422, "the solution is longer than 36000 frames (20 minutes): record a shorter one"};
    }

    Platform platform(std::make_unique<RecordingAudio>(), seedOf(form));
    platform.debug = nullptr;
    // The sound manager is per thread: checks on other workers never meet this one.
    SoundControl::attach(platform.audio.get(), &platform.random);
    bool ended = false, won = false, tooCostly = false;
    {
        Node stageParent;
        platform.root.addChild(&stageParent);
        EngineOptions options;
        options.key = "published";
        options.seed = seedOf(form);
        auto engine = makeEngine(platform, stageParent, stage, options);
        // Only the first end counts. The callback writes to locals by reference, so it is
        // disconnected before they go out of scope.
        Connection end = engine->ended.connect([&](bool w, const std::string&) {
            if (ended) return;
            ended = true;
            won = w;
            engine->paused = true;
        });
        engine->startEngine();
        KeyScript script(holds);
        const int64_t frames = inputFrames(holds) + CheckLimits::SLACKFRAMES;
        // The clock is read now and then: reading it costs more than a frame of most stages.
        constexpr int64_t CLOCKEVERY = 32;
        for (int64_t frame = 1; frame <= frames && !ended; ++frame) {
            script.step(platform.root, [&] { return ended; });
            // The end may be reported while the keys are delivered, so `ended` is asked again
            // before the frame runs.
            if (!ended) platform.runFrame();
            platform.releaseDeferred();
            if (frame % CLOCKEVERY == 0 && threadCpuTime() - started > limits.budget) {
                tooCostly = true;
                break;
            }
        }
        // Taken down in the reverse of building: the listener, the engine, its node, then the
        // parent. The deferred releases run while both the parent and the platform still exist.
        end.disconnect();
        engine->destroy();
        stageParent.removeChild(engine.get());
        platform.releaseDeferred();
        platform.root.removeChild(&stageParent);
    }
    // Drops this thread's pointers into `platform`, which is destroyed on return.
    SoundControl::attach(nullptr, nullptr);
    // Cost outranks a win: a stage won on frame 64 with the budget already spent is still refused.
    if (tooCostly) return Refusal{422, "the stage is too costly to check"};
    if (!won) return Refusal{422, "the solution does not win the stage"};
    return std::nullopt;
}

}  // namespace halvo::server
