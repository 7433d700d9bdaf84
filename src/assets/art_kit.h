#pragma once
// The kit the looks are made with: adding parts, placing a finished look inside another,
// easing curves for poses, and the table through which each family of looks (pieces,
// robot, monster, effects, interface) registers its classes.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "assets/frame_art.h"

namespace halvo::art {

using Parts = std::vector<SpritePart>;
using Look = std::function<void(int frame, Parts& out)>;

struct LookTable {
    std::map<std::string, Look, std::less<>> looks;
    void add(std::string name, Look look) { looks[std::move(name)] = std::move(look); }
};

void pieceLooks(LookTable& table);
void robotLooks(LookTable& table);
void monsterLooks(LookTable& table);
void effectLooks(LookTable& table);
void controlLooks(LookTable& table);
void editorLooks(LookTable& table);
void menuLooks(LookTable& table);

constexpr uint32_t WHITE = 0xFFFFFFFF;

inline SpritePart& add(Parts& out, std::string_view sprite, double x = 0, double y = 0,
                       double scaleX = 1, double scaleY = 1, double rotation = 0,
                       double alpha = 1, uint32_t tint = WHITE) {
    out.push_back({sprite, x, y, scaleX, scaleY, rotation, alpha, tint});
    return out.back();
}

// Appends `src`, a look made about its own origin, placed at (x, y), turned by `rotation`,
// scaled by `scale` and mirrored left to right when `mirror` is set. Only such rigid moves
// keep every part expressible as one sprite placement.
void place(Parts& out, const Parts& src, double x, double y, double scale = 1,
           double rotation = 0, bool mirror = false, double alpha = 1);

// A rounded panel of any size from the three panel sprites, its top-left at (x, y).
void ninePatch(Parts& out, double x, double y, double w, double h, double alpha = 1,
               uint32_t tint = WHITE);

// The look of another class at a frame, for icons and previews.
Parts lookOf(std::string_view className, int frame);

inline double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Smooth start and end, 0..1 over t in 0..1.
inline double smooth(double t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
// Progress of `frame` through [first, last], 0 before and 1 after.
inline double span(int frame, int first, int last) {
    return clamp01(double(frame - first) / double(last - first));
}
// A wave of period `period` frames, -1..1.
inline double wave(double f, double period, double phase = 0) {
    return std::sin(2 * std::numbers::pi * (f / period + phase));
}

}  // namespace halvo::art
