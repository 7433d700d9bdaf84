#pragma once
// The asset library: every clip class's timeline (frame count, labels, stops and frame
// scripts), keyed by class name, and how each class looks where no baked art is at hand.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clip.h"

namespace halvo {

// A flat stand-in look: a coloured box with a caption, drawn where no baked art exists.
struct StandInLook {
    uint32_t fill = 0x808080FF;  // 0xRRGGBBAA
    std::string caption;
    bool invisible = false;  // the look draws nothing
};

class AssetLibrary {
public:
    // The timeline of a clip class. An unknown class gets a one-frame timeline of its own.
    static const Timeline& timeline(std::string_view className);
    static bool has(std::string_view className);
    static StandInLook standIn(std::string_view className, std::string_view label);
};

}  // namespace halvo
