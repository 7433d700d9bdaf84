#pragma once
// Text that stays readable in small windows: the canvas is fitted whole into the window, so
// in a phone's narrow window its words shrink with it. Panels and lines of words grow back
// to a size that can be read, as far as the canvas has room for them.

#include <algorithm>

namespace halvo {

// The least height, in window pixels, that words are drawn at where there is room.
constexpr double MINTEXTPIXELS = 11;
// The room a grown panel may take, in canvas units, leaving a margin inside the canvas.
constexpr double PANELROOMW = 1000, PANELROOMH = 880;

// How much a panel of w × h units whose smallest words are `textUnits` high grows in a window
// where the canvas shows at `canvasScale`: at least 1, and never past the canvas's room.
inline double legibleScale(double canvasScale, double textUnits, double w, double h) {
    if (!(canvasScale > 0) || !(textUnits > 0) || !(w > 0) || !(h > 0)) return 1;
    double want = MINTEXTPIXELS / (canvasScale * textUnits);
    double room = std::min(PANELROOMW / w, PANELROOMH / h);
    return std::clamp(want, 1.0, std::max(1.0, room));
}

// Where a panel centred at `y` (with the canvas's middle 456 at `middle`) stands once grown to
// `height`, so it stays inside the canvas.
inline double keptInside(double y, double height, double middle) {
    double half = height / 2, reach = PANELROOMH / 2;
    return std::clamp(y, middle - reach + half, middle + reach - half);
}

}  // namespace halvo
