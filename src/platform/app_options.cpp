/*
 * Turns the command line into an AppOptions and works out the defaults that depend on the
 * environment or the screen: the stage server, the window size and the data folder. Parsing goes
 * once through the arguments from left to right, stops at the first bad one with a message in
 * error, and afterwards checks the rule that involves two options. The default functions only
 * compute from their parameters, so the caller fetches the environment and the screen size.
 */
#include "platform/app_options.h"

#include <algorithm>
#include <charconv>

namespace halvo {

namespace {

constexpr int CANVASWIDTH = 1024, CANVASHEIGHT = 912;
// Height a desktop window's decorations take above the drawable area.
constexpr int TITLEBARALLOWANCE = 40;

template <typename T>
bool readInteger(std::string_view text, T& out) {
    // A minus is refused here because from_chars would accept it for signed types. The whole text
    // must be used up: 12 passes, while 12a, an empty text and a number too big for T fail. By
    // then 12a has already written 12 to out, so callers read into a local first.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool readWindowSize(std::string_view text, AppOptions& out) {
    // Splits at the first x: 800x600 gives 800 and 600, while 800x600x2 fails because 600x2 is not
    // a whole number. out changes only when both sides are good.
    auto cross = text.find('x');
    if (cross == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!readInteger(text.substr(0, cross), w) || !readInteger(text.substr(cross + 1), h)) {
        return false;
    }
    if (w < 1 || h < 1 || w > MAXWINDOWSIDE || h > MAXWINDOWSIDE) return false;
    out.windowWidth = w;
    out.windowHeight = h;
    return true;
}

}  // namespace

const char* const APPUSAGE =
    "usage: halvo [--window WxH] [--fullscreen] [--stage-file PATH] [--frames N [--screenshot PNG]]\n"
    "             [--data-dir DIR] [--seed S] [--inputs FILE] [--stage-server URL]\n"
    "  --window WxH         a window of W by H points (default: 1024 x 912, as far as the screen has room)\n"
    "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles it, and the choice is kept)\n"
    "  --stage-file PATH    play the stage text in PATH over the select screen\n"
    "  --frames N           quit after N frames, run back to back without waiting for the clock\n"
    "  --screenshot PNG     with --frames: save the last frame as a PNG\n"
    "  --data-dir DIR       where progress and stages are kept (default ~/.local/share/halvo)\n"
    "  --seed S             the seed of the game's chances (a run of --frames uses 1)\n"
    "  --inputs FILE        play the keys of FILE (halvo-sim run's format) from the first stage started\n"
    "  --stage-server URL   where the published stages are (default $HALVO_STAGE_SERVER, else\n"
    "                       http://127.0.0.1:8642)\n"
    "  --help               this text\n"
    "  --version            the version";

bool parseAppOptions(const std::vector<std::string_view>& args, AppOptions& out,
                     std::string& error) {
    // Old contents are dropped first. After a failure out holds what was read before the bad
    // argument.
    out = AppOptions{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument further along still fails the call.
            out.help = true;
            continue;
        }
        if (arg == "--version") {
            out.version = true;
            continue;
        }
        if (arg == "--fullscreen") {
            out.fullscreen = true;
            continue;
        }
        // Both "--name value" and "--name=value".
        std::string_view name = arg, value;
        bool inlineValue = false;
        // Only the first = splits, so the value itself may contain others.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        static constexpr std::string_view known[] = {"--window", "--stage-file", "--frames",
                                                     "--screenshot", "--data-dir", "--seed",
                                                     "--inputs", "--stage-server"};
        // Flags that take no value are not in this list, so --fullscreen=1 is reported as unknown.
        if (std::find(std::begin(known), std::end(known), name) == std::end(known)) {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // The next argument is taken as it is, even one that begins with dashes, and the loop
            // then skips it.
            value = args[++i];
        }
        // Returns false so that a branch can fill error and leave in one statement.
        auto bad = [&](const char* what) {
            error = std::string(name) + ": " + what + ", not '" + std::string(value) + "'";
            return false;
        };
        if (name == "--window") {
            if (!readWindowSize(value, out)) return bad("expected WxH, each 1 to 16384");
        } else if (name == "--stage-file") {
            if (value.empty()) return bad("expected a path");
            out.stageFile = value;
        } else if (name == "--frames") {
            int64_t n = 0;
            if (!readInteger(value, n) || n > MAXFRAMES) return bad("expected a frame count");
            out.frames = n;
        } else if (name == "--screenshot") {
            if (value.empty()) return bad("expected a path");
            out.screenshot = value;
        } else if (name == "--data-dir") {
            if (value.empty()) return bad("expected a path");
            out.dataDir = value;
        } else if (name == "--seed") {
            uint64_t s = 0;
            if (!readInteger(value, s)) return bad("expected a whole number");
            out.seed = s;
        } else if (name == "--inputs") {
            if (value.empty()) return bad("expected a path");
            out.inputsFile = value;
        } else if (name == "--stage-server") {
            if (!value.starts_with("http://") && !value.starts_with("https://")) return bad("expected an http:// address");
            out.stageServer = value;
        }
    }
    // Tested after the loop, so the two options may come in either order.
    if (!out.screenshot.empty() && !out.frames) {
        error = "--screenshot needs --frames";
        return false;
    }
    return true;
}

std::string stageServerAddress(const AppOptions& options, const char* fromEnvironment) {
    // The option wins over the environment and the environment over the built-in default. An empty
    // string counts as not set.
    if (!options.stageServer.empty()) return options.stageServer;
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return DEFAULTSTAGESERVER;
}

WindowSize defaultWindowSize(int usableWidth, int usableHeight) {
    // Whole numbers throughout, so a screen of just the right size gets the exact canvas.
    int64_t w = CANVASWIDTH, h = CANVASHEIGHT;
    // A usable width of 800 gives 800 x 712, the half of 712.5 being cut. A usable size of 0 or
    // less sets no limit on its side.
    if (usableWidth > 0 && usableWidth < w) {
        w = usableWidth;
        h = w * CANVASHEIGHT / CANVASWIDTH;
    }
    // A usable height of 600 leaves 560, which makes the width 628. This step can only narrow the
    // window further, so the width limit still holds. On a screen lower than the allowance room is
    // negative, hence the minimum of 1.
    int64_t room = int64_t(usableHeight) - TITLEBARALLOWANCE;
    if (usableHeight > 0 && room < h) {
        h = std::max<int64_t>(room, 1);
        w = h * CANVASWIDTH / CANVASHEIGHT;
    }
    return {static_cast<int>(std::max<int64_t>(w, 1)), static_cast<int>(std::max<int64_t>(h, 1))};
}

std::string defaultDataDir(const char* xdgDataHome, const char* home) {
    // A relative path is passed over, as the XDG rules call for an absolute one. With neither
    // folder known the result is empty, which the caller has to handle.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/halvo";
    if (home && home[0]) return std::string(home) + "/.local/share/halvo";
    return {};
}

}  // namespace halvo
