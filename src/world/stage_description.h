#pragma once
// A stage as data: every piece list of a stage text, in the order the text gives it, with the
// values the reader takes from the text and the writer writes. Positions and sizes are in
// cells, except the monsters', which are in units. Values are kept as read, unchecked: what
// they mean is the business of whoever builds the stage.

#include <vector>

namespace halvo {

// One cell is this many units, on the grid and in the stage text.
constexpr double BLOCKSIZE = 40;

struct StageDescription {
    struct Cell {
        double x = 0, y = 0;
        bool operator==(const Cell&) const = default;
    };
    // A rectangle of cells: `sx` by `sy` from (x, y).
    struct Block {
        double x = 0, y = 0, sx = 0, sy = 0;
        bool operator==(const Block&) const = default;
    };
    struct Tube : Block {
        double ftp = 0;  // a forced tube direction; nothing gives it a meaning
        bool operator==(const Tube&) const = default;
    };
    struct Door : Block {
        double door = 0;  // the door kind
        bool operator==(const Door&) const = default;
    };
    struct Key : Cell {
        double type = 0;  // the door kind it opens
        bool operator==(const Key&) const = default;
    };

    std::vector<Block> blocks;
    std::vector<Tube> tubeBlocks;
    std::vector<Door> doors;
    std::vector<Block> lavas;
    std::vector<Cell> wires, batts, switches, bouncies, tazers;
    std::vector<Cell> enemies;  // in units
    std::vector<Key> keys;
    Cell gate;

    bool operator==(const StageDescription&) const = default;
};

}  // namespace halvo
