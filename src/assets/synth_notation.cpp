// The score notation shared by the pieces: melody lines, chord symbols and voicing.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "assets/synth_music.h"

namespace halvo::synth {

namespace {

// Turns compact score text into timed notes and chords, and places chords as pitches. Both parsers
// split their text into tokens first and stop at the first bad one, leaving whatever they had
// already appended. A melody is counted in whole sixteenths and appended note by note, while the
// chords of a bar wait for its closing bar line, since their shared length is unknown until then.
// Voicing keeps no state of its own: the caller hands back the last result so that the next chord
// stays close to it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits on whitespace, keeping "|" as its own token even when written against a symbol.
std::vector<std::string_view> tokens(std::string_view text) {
    // The tokens are views into the caller's characters, so that text must outlive them.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
        } else if (text[i] == '|') {
            out.push_back(text.substr(i, 1));
            ++i;
        } else {
            std::size_t j = i;
            while (j < text.size() && !isSpace(text[j]) && text[j] != '|') ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// Pitch class of a note letter, or -1.
int letterClass(char c) {
    // The table is indexed from a while pitch classes count from c, which is why it begins at 9.
    static constexpr std::array<int, 7> kClasses = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (c >= 'a' && c <= 'g') return kClasses[std::size_t(c - 'a')];
    if (c >= 'A' && c <= 'G') return kClasses[std::size_t(c - 'A')];
    return -1;
}

bool parseInt(std::string_view s, int& value) {
    // Four digits at most keeps the value under 10000, so the sum below cannot overflow.
    if (s.empty() || s.size() > 4) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

double parseMelody(std::string_view text, double startBeat, int beatsPerBar, Instrument instrument,
                   float velocity, float pan, std::vector<NoteEvent>& out) {
    // Positions are counted in whole sixteenths so bar checks are exact.
    long pos = std::lround(startBeat * 4.0);
    const long barLength = long(beatsPerBar) * 4;
    for (std::string_view tok : tokens(text)) {
        if (tok == "|") {
            // Any multiple of the bar length passes, counted from beat 0 and not from startBeat.
            // In 4/4 a line that starts on beat 2 meets its first bar line after 8 sixteenths.
            if (pos % barLength != 0) return -1.0;
            continue;
        }
        float vel = velocity;
        if (tok.front() == '>') {
            // An accent is capped at full velocity: 0.9 would become 1.08 and is held at 1.
            vel = std::min(1.0f, velocity * 1.2f);
            tok.remove_prefix(1);
        } else if (tok.front() == '<') {
            vel = velocity * 0.7f;
            tok.remove_prefix(1);
        }
        const std::size_t slash = tok.find('/');
        int length = 0;
        // The npos test must come first, because npos + 1 wraps to 0 and would parse the whole
        // token.
        if (slash == std::string_view::npos || !parseInt(tok.substr(slash + 1), length) || length <= 0) {
            return -1.0;
        }
        std::string_view pitch = tok.substr(0, slash);
        if (pitch == "r") {
            pos += length;
            continue;
        }
        if (pitch.empty()) return -1.0;
        int pc = letterClass(pitch.front());
        // letterClass takes both cases because chords use capitals; a melody pitch must be lower
        // case.
        if (pc < 0 || pitch.front() < 'a') return -1.0;
        pitch.remove_prefix(1);
        if (!pitch.empty() && (pitch.front() == '#' || pitch.front() == 'b')) {
            // The class may leave 0..11 here and is not wrapped, so cb4 becomes 60 - 1 = 59, just
            // below c4, and not a note an octave too high.
            pc += pitch.front() == '#' ? 1 : -1;
            pitch.remove_prefix(1);
        }
        int octave = 0;
        if (!parseInt(pitch, octave)) return -1.0;
        out.push_back({instrument, double(pos) / 4.0, double(length) / 4.0,
                       double(12 * (octave + 1) + pc), vel, pan});
        pos += length;
    }
    return double(pos) / 4.0;
}

bool parseChords(std::string_view text, int beatsPerBar, std::vector<Chord>& out) {
    struct Quality {
        std::string_view name;
        std::vector<int> tones;
    };
    static const std::vector<Quality> kQualities = {
        {"", {0, 4, 7}},        {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}},  {"6", {0, 4, 7, 9}},
        {"sus2", {0, 2, 7}},    {"sus4", {0, 5, 7}},    {"add9", {0, 4, 7, 14}},
        {"dim", {0, 3, 6}},
    };
    // Strips what it reads from the view it is given: the rest of a chord is then its quality, and
    // the rest of a bass note must be empty.
    auto rootOf = [](std::string_view& s) {
        if (s.empty()) return -1;
        int pc = letterClass(s.front());
        if (pc < 0 || s.front() > 'G') return -1;
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '#' || s.front() == 'b')) {
            pc += s.front() == '#' ? 1 : -1;
            s.remove_prefix(1);
        }
        return (pc + 12) % 12;
    };
    double bar = 0.0;
    std::vector<Chord> inBar;
    for (std::string_view tok : tokens(text)) {
        if (tok == "|") {
            // This also keeps the division below from meeting zero, so a doubled or leading bar
            // line fails.
            if (inBar.empty()) return false;
            const double each = double(beatsPerBar) / double(inBar.size());
            for (std::size_t i = 0; i < inBar.size(); ++i) {
                inBar[i].beat = bar + each * double(i);
                inBar[i].beats = each;
                out.push_back(inBar[i]);
            }
            inBar.clear();
            bar += beatsPerBar;
            continue;
        }
        Chord chord;
        chord.root = rootOf(tok);
        if (chord.root < 0) return false;
        // The root is already gone here: "G/B" leaves "/B", which gives an empty quality, the
        // major triad, over bass 11.
        std::string_view quality = tok;
        chord.bass = chord.root;
        const std::size_t slash = tok.find('/');
        if (slash != std::string_view::npos) {
            quality = tok.substr(0, slash);
            std::string_view bass = tok.substr(slash + 1);
            chord.bass = rootOf(bass);
            if (chord.bass < 0 || !bass.empty()) return false;
        }
        const auto it = std::find_if(kQualities.begin(), kQualities.end(),
                                     [&](const Quality& q) { return q.name == quality; });
        if (it == kQualities.end()) return false;
        chord.tones = it->tones;
        inBar.push_back(chord);
    }
    // Chords after the last bar line never received a length, so the text must end with one.
    return inBar.empty();
}

std::vector<int> voiceChord(const Chord& chord, int low, int high, const std::vector<int>& previous) {
    std::vector<int> classes;
    for (int t : chord.tones) classes.push_back((chord.root + t) % 12);
    const std::size_t m = classes.size();
    std::vector<int> best;
    double bestCost = 1e9;
    for (std::size_t rot = 0; rot < m; ++rot) {
        // The remainder of a negative number is negative in C++, hence the added 12. For low 55
        // and class 0 it is -7, then 5, giving 60.
        int first = low + ((classes[rot] - low) % 12 + 12) % 12;
        for (; first <= high; first += 12) {
            std::vector<int> v{first};
            for (std::size_t j = 1; j < m; ++j) {
                const int pc = classes[(rot + j) % m];
                int next = v.back() + 1;
                // Finds the nearest pitch of the class strictly above the last voice: from 60,
                // class 4 starts at 61 and moves up 3 to 64.
                next += ((pc - next) % 12 + 12) % 12;
                v.push_back(next);
            }
            if (v.back() > high) break;
            double cost = 0.0;
            // With equal voice counts the cost is the total movement in semitones; otherwise the
            // voices cannot be paired and the centres are compared.
            if (previous.size() == v.size()) {
                for (std::size_t j = 0; j < m; ++j) cost += std::abs(v[j] - previous[j]);
            } else {
                double mean = 0.0, target = 0.0;
                for (int x : v) mean += x;
                mean /= double(m);
                if (previous.empty()) {
                    target = 0.5 * (low + high);
                } else {
                    for (int x : previous) target += x;
                    target /= double(previous.size());
                }
                cost = std::abs(mean - target) * double(m);
            }
            // Neighbouring voices a semitone apart make a harsh cluster in a soft chord.
            for (std::size_t j = 1; j < m; ++j) {
                // The penalty outweighs ordinary movement but does not forbid the cluster, which
                // still wins when nothing else fits.
                if (v[j] - v[j - 1] == 1) cost += 100.0;
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = v;
            }
        }
    }
    // Empty when no inversion fits. Callers divide by its size, so they must pass a range with
    // room for the chord.
    return best;
}

}  // namespace halvo::synth
