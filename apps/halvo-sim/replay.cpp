#include "replay.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/events.h"
#include "platform/platform.h"
#include "world/engine.h"

namespace halvo {

bool parseInputs(const std::string& text, std::vector<Hold>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string count, keys, extra;
        if (!(words >> count)) continue;
        auto where = "inputs line " + std::to_string(lineNo) + ": ";
        if (!(words >> keys) || (words >> extra)) {
            error = where + "expected COUNT KEYS";
            return false;
        }
        Hold h;
        auto r = std::from_chars(count.data(), count.data() + count.size(), h.frames);
        if (r.ec != std::errc() || r.ptr != count.data() + count.size() || h.frames < 0) {
            error = where + "bad count '" + count + "'";
            return false;
        }
        if (keys != "-") {
            for (char c : keys) {
                int code = c == 'L' ? keycode::LEFT : c == 'R' ? keycode::RIGHT : c == 'U' ? keycode::UP
                         : c == 'D' ? keycode::DOWN : c == 'B' ? keycode::BACKSPACE : 0;
                if (!code) {
                    error = where + "unknown key '" + std::string(1, c) + "'";
                    return false;
                }
                h.keys.push_back(code);
            }
        }
        out.push_back(std::move(h));
    }
    return true;
}

int64_t inputFrames(const std::vector<Hold>& holds) {
    constexpr int64_t bound = INT64_MAX / 2;
    int64_t sum = 0;
    for (const auto& h : holds) sum = std::min(bound, sum + std::min(bound, h.frames));
    return sum;
}

void Runner::stageEnd(bool w, const std::string&) {
    if (ended) return;
    ended = true;
    won = w;
    endFrame = frame;
    // The game drops the engine here; the runner keeps it for the last line of the trace
    // but, like the game, lets nothing of it run any more.
    if (engine) {
        engine->paused = true;
        removeChild(engine);
    }
}

void replay(Platform& platform, Runner& shell, const std::vector<Hold>& holds, int64_t maxFrames,
            const std::function<void(int64_t, std::size_t)>& afterFrame) {
    auto& audio = static_cast<RecordingAudio&>(*platform.audio);
    std::vector<int> down;
    std::size_t holdIndex = 0;
    int64_t leftInHold = holds.empty() ? 0 : holds[0].frames;
    for (int64_t frame = 1; frame <= maxFrames && !shell.ended; ++frame) {
        shell.frame = frame;
        while (holdIndex < holds.size() && leftInHold == 0) {
            if (++holdIndex < holds.size()) leftInHold = holds[holdIndex].frames;
        }
        std::vector<int> want = holdIndex < holds.size() ? holds[holdIndex].keys : std::vector<int>{};
        if (holdIndex < holds.size()) --leftInHold;
        std::size_t mark = audio.log.size();
        // Releases first, then presses, as the keyboard would deliver them between frames.
        for (int code : std::vector<int>(down)) {
            if (std::find(want.begin(), want.end(), code) != want.end()) continue;
            KeyEvent e{code};
            platform.root.dispatchKeyUp(e);
            std::erase(down, code);
        }
        for (int code : want) {
            if (std::find(down.begin(), down.end(), code) != down.end()) continue;
            down.push_back(code);
            KeyEvent e{code};
            platform.root.dispatchKeyDown(e);
            if (shell.ended) break;
        }
        if (!shell.ended) platform.runFrame();
        afterFrame(frame, mark);
    }
}

}  // namespace halvo
