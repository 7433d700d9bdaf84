#pragma once
// What a stage must pass to be published: names that the listing can carry, a stage text that
// the game reads and builds, with its gate, and a solution that wins it. Each refusal is an
// HTTP status with one sentence a user can act on.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvo::server {

struct PublishForm {
    std::string name, user, xml, inputs, seed;
};

struct Refusal {
    int status = 400;
    std::string error;
};

struct CheckLimits {
    static constexpr std::size_t MAXXML = 256 * 1024;
    static constexpr std::size_t MAXNAME = 40, MAXUSER = 24;
    // Twenty minutes of play at 30 frames a second.
    static constexpr int64_t MAXSOLUTIONFRAMES = 36000;
    // Frames played after the solution's last key, no key held: the end wait of a win and
    // some room for the robot to roll into the gate.
    static constexpr int64_t SLACKFRAMES = 300;
    // The processor time one check may take, building and playing together.
    std::chrono::milliseconds budget{10000};
};

// Whether `text` is 1 to `most` characters of well-formed, printable UTF-8 with something
// besides spaces, and without `|` or `,` (the listing's separators, which it cannot escape).
bool listable(std::string_view text, std::size_t most);

// Whether `text` is well-formed UTF-8 without a NUL: what both databases store as text.
bool textual(std::string_view text);

// The checks that cost nothing: the fields' forms and sizes. None when they pass.
std::optional<Refusal> checkForm(const PublishForm& form);

// The costly one: the stage read and built as the game does, and the solution played on it
// with its seed until the stage is won, within the limits. None when it is won.
std::optional<Refusal> checkSolution(const PublishForm& form, const CheckLimits& limits = {});

// The seed field as a number (checked by checkForm).
uint64_t seedOf(const PublishForm& form);

}  // namespace halvo::server
