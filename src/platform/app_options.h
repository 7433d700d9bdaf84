#pragma once
// The game's command line, read without any window or device so that it can be tested, and
// the defaults that depend on the machine (window size, where the local stores live).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvo {

struct AppOptions {
    // Window size in screen points; unset means the default for the screen.
    std::optional<int> windowWidth, windowHeight;
    std::string stageFile;  // empty: open the select screen
    std::optional<int64_t> frames;  // quit after this many frames (and run them unpaced)
    std::string screenshot;         // PNG path written after the last frame
    std::string dataDir;            // empty: the default for the user
    std::optional<uint64_t> seed;
    // Keys to play, as `halvo-sim run` takes them, from the first frame of the first stage.
    std::string inputsFile;
    // The stage server's address, for the published stages; empty: see stageServerAddress.
    std::string stageServer;
    bool help = false, version = false;
    // Start in fullscreen, whatever the settings say.
    bool fullscreen = false;
};

// Where the stage server is: the --stage-server option, else the HALVO_STAGE_SERVER
// environment variable (`fromEnvironment`, may be null), else the one `make play` starts.
constexpr const char* DEFAULTSTAGESERVER = "http://127.0.0.1:8642";
std::string stageServerAddress(const AppOptions& options, const char* fromEnvironment);

// Bounds of what the command line accepts.
constexpr int MAXWINDOWSIDE = 16384;
constexpr int64_t MAXFRAMES = 1'000'000'000;

// The usage text, for --help and after an error.
extern const char* const APPUSAGE;

// Reads the arguments after the program name. On failure returns false and says why in
// `error` (one line, without the program name).
bool parseAppOptions(const std::vector<std::string_view>& args, AppOptions& out, std::string& error);

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The canvas size, scaled down with its aspect kept when the usable screen area is smaller
// (room is left for the window's title bar). A screen of unknown size (0) limits nothing.
WindowSize defaultWindowSize(int usableWidth, int usableHeight);

// `$XDG_DATA_HOME/halvo`, else `$HOME/.local/share/halvo`; empty when neither is known.
// Either variable may be null; an empty or relative XDG_DATA_HOME is ignored, as the XDG
// rules say.
std::string defaultDataDir(const char* xdgDataHome, const char* home);

}  // namespace halvo
