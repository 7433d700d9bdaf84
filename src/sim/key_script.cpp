/*
 * Turns "COUNT KEYS" text into holds and back, and plays holds as key events on a display root.
 * Text goes through parseInputs to a list of holds, which a KeyScript takes over and works through
 * one step call per frame. In the other direction addFrame gathers single frames into holds and
 * writeInputs prints them. Both directions read the same letter table, so a key's letter and its
 * place in the order are set in one place.
 */
#include "sim/key_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/events.h"

namespace halvo {

namespace {
// Text from the file as a message shows it: in quotes, bytes that are not printable as \xHH,
// so that a message never carries control bytes to the terminal, and cut short if long.
std::string shown(std::string_view text) {
    // The limit counts bytes of the input, not of the message: 32 unprintable bytes come out as
    // 128 characters.
    constexpr std::size_t MAXSHOWN = 32;
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < MAXSHOWN; ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a \x in a message always stands for a byte and never
        // for text that was in the file.
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += text[i];
        } else {
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    if (text.size() > MAXSHOWN) out += "...";
    return out + "'";
}
}  // namespace

namespace {
// The inputs form's letters, in the order a line names them.
constexpr std::pair<char, int> LETTERS[] = {{'L', keycode::LEFT},
                                            {'R', keycode::RIGHT},
                                            {'U', keycode::UP},
                                            {'D', keycode::DOWN},
                                            {'B', keycode::BACKSPACE}};

// Gives 0 for a letter not in the table, which parseInputs takes as an unknown key. Case counts:
// 'l' is not 'L'.
int keyOfLetter(char c) {
    for (auto [letter, code] : LETTERS) {
        if (letter == c) return code;
    }
    return 0;
}
}  // namespace

char inputsLetter(int keyCode) {
    for (auto [letter, code] : LETTERS) {
        if (code == keyCode) return letter;
    }
    return 0;
}

void addFrame(std::vector<Hold>& holds, const std::vector<int>& keys) {
    std::vector<int> ordered;
    // Walking the table instead of `keys` fixes the order and drops duplicates and keys without a
    // letter, so plain equality below finds equal frames. After a hold of 3 frames with left and
    // right, a frame given as right, left makes it 4.
    for (auto [letter, code] : LETTERS) {
        if (std::find(keys.begin(), keys.end(), code) != keys.end()) ordered.push_back(code);
    }
    if (!holds.empty() && holds.back().keys == ordered) ++holds.back().frames;
    else holds.push_back({1, std::move(ordered)});
}

std::string writeInputs(const std::vector<Hold>& holds) {
    std::string out;
    for (const Hold& h : holds) {
        out += std::to_string(h.frames) + " ";
        // A hold without keys needs the dash, since parseInputs refuses a line with a count alone.
        if (h.keys.empty()) out += '-';
        for (int code : h.keys) out += inputsLetter(code);
        out += '\n';
    }
    return out;
}

// Appends to `out` without clearing it. On failure the holds of the lines before the bad one are
// still there.
bool parseInputs(const std::string& text, std::vector<Hold>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string count, keys, extra;
        // Blank and comment-only lines are skipped after being counted, so line numbers in
        // messages match the file.
        if (!(words >> count)) continue;
        auto where = "inputs line " + std::to_string(lineNo) + ": ";
        if (!(words >> keys) || (words >> extra)) {
            error = where + "expected COUNT KEYS";
            return false;
        }
        Hold h;
        auto r = std::from_chars(count.data(), count.data() + count.size(), h.frames);
        // from_chars stops at the first character that doesn't fit, so the end test is what
        // refuses "12x". It does read a minus sign, hence the test for negatives; a count of 0
        // passes.
        if (r.ec != std::errc() || r.ptr != count.data() + count.size() || h.frames < 0) {
            error = where + "bad count " + shown(count);
            return false;
        }
        if (keys != "-") {
            for (char c : keys) {
                int code = keyOfLetter(c);
                if (!code) {
                    error = where + "unknown key " + shown(std::string_view(&c, 1));
                    return false;
                }
                // A key named twice is held once: a hold has at most five keys, however
                // long its line.
                if (std::find(h.keys.begin(), h.keys.end(), code) == h.keys.end()) h.keys.push_back(code);
            }
        }
        out.push_back(std::move(h));
    }
    return true;
}

int64_t inputFrames(const std::vector<Hold>& holds) {
    // Half the maximum, so that two terms, each held at the bound, still add up without overflow.
    constexpr int64_t bound = INT64_MAX / 2;
    int64_t sum = 0;
    for (const auto& h : holds) sum = std::min(bound, sum + std::min(bound, h.frames));
    return sum;
}

KeyScript::KeyScript(std::vector<Hold> holds) : holds_(std::move(holds)) {
    left_ = holds_.empty() ? 0 : holds_[0].frames;
}

void KeyScript::step(DisplayRoot& root, const std::function<bool()>& halted) {
    if (done_) return;
    // A loop, because holds of 0 frames are passed over without using up a frame: after "2 R", "0
    // L", "1 U", the third step goes straight to U and L is never pressed.
    while (index_ < holds_.size() && left_ == 0) {
        if (++index_ < holds_.size()) left_ = holds_[index_].frames;
    }
    static const std::vector<int> none;
    const std::vector<int>& want = index_ < holds_.size() ? holds_[index_].keys : none;
    if (index_ < holds_.size()) {
        --left_;
    } else {
        // Set on the step after the last held frame. That step still runs on with no keys wanted,
        // which releases whatever is down; later calls return at the top.
        done_ = true;
    }
    // Goes over a copy, because the loop erases from down_.
    for (int code : std::vector<int>(down_)) {
        if (std::find(want.begin(), want.end(), code) != want.end()) continue;
        KeyEvent e{code};
        root.dispatchKeyUp(e);
        std::erase(down_, code);
    }
    for (int code : want) {
        if (std::find(down_.begin(), down_.end(), code) != down_.end()) continue;
        // Noted as down before the press goes out, so that a later step still releases the key if
        // `halted` ends this one early.
        down_.push_back(code);
        KeyEvent e{code};
        root.dispatchKeyDown(e);
        if (halted && halted()) return;
    }
}

}  // namespace halvo
