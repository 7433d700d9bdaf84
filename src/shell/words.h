#pragma once
// A line of words on one of the shell's screens or panels, drawn at run time with the game's
// font: centred on (x, y), its top edge there, taking no pointer presses.

#include <cstdint>
#include <string_view>

#include "platform/node.h"

namespace halvo {

struct WordsLook {
    double size = 14;
    bool bold = false;
    uint32_t rgba = 0x2A3440FF;  // the panels' dark ink
};

// Sets `label` to say `text` there and attaches it to `parent`, above what is there already.
inline void placeWords(Node& parent, Label& label, std::string_view text, double x, double y, WordsLook look) {
    label.text = text;
    label.size = look.size;
    label.bold = look.bold;
    label.rgba = look.rgba;
    label.centred = true;
    label.x = x, label.y = y;
    label.mouseEnabled = false;
    parent.addChild(&label);
}

}  // namespace halvo
