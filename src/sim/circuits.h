#pragma once
// CellIndex groups pieces by their exact position so that the circuit rules find what lies
// one cell away, or along a door's edge, without comparing every pair of pieces. Stages
// from outside may hold many thousands of wires, and the rules run at every slide.

#include <span>
#include <vector>

#include "platform/geometry.h"

namespace halvo {

class CellIndex {
public:
    static constexpr double CELL = 40;

    // One position, and where the list indices of the pieces standing exactly there lie in
    // `members`: [first, last), ascending.
    struct Cell {
        double x = 0, y = 0;
        int first = 0, last = 0;
    };
    // A run of positions [begin, end) of one of the two orders.
    struct Span {
        bool rows = false;
        int begin = 0, end = 0;
    };
    enum Side { ABOVE, BELOW, LEFT, RIGHT };

    // Piece i stands at positions[i]. A position with a NaN coordinate equals nothing and
    // lies next to nothing, so it is left out.
    explicit CellIndex(const std::vector<Point>& positions);

    const std::vector<Cell>& cells() const { return cells_; }
    std::span<const int> members(int cell) const {
        const Cell& c = cells_[cell];
        return {members_.data() + c.first, static_cast<size_t>(c.last - c.first)};
    }
    // The cell of piece i, or -1 when it was left out.
    int cellOf(int piece) const { return cellOf_[piece]; }
    // The cell at position k of a span's order.
    int cellAt(const Span& s, int k) const { return (s.rows ? byRow_ : byColumn_)[k].cell; }

    // Whether some piece stands exactly at p.
    bool has(Point p) const;
    // The cells on one side of p: ABOVE holds the cells of the same x whose y − p.y is
    // exactly −CELL as computed in doubles, BELOW +CELL, and LEFT and RIGHT the cells of the
    // same y whose x − p.x is −CELL and +CELL.
    Span beside(Point p, Side side) const;
    // The same for the position of one of this index's own cells, searched from its place.
    Span beside(int cell, Side side) const;
    // Cells whose coordinate across the order (y for rows, x for columns) plus `shift`
    // equals `target`, and whose other coordinate lies in [lo, hi): along a door's edge.
    void along(bool rows, double shift, double target, double lo, double hi,
               std::vector<Span>& out) const;

    // Counts marked cells so that `anyMarked` answers at once; marks are per cell.
    void countMarked(const std::vector<char>& marked);
    bool anyMarked(const Span& s) const;

private:
    // A cell in one of the two orders: sorted by (line, place), where the line is y in the
    // row order and x in the column order.
    struct Entry {
        double line, place;
        int cell;
    };
    Span search(Point p, Side side, int hint) const;

    std::vector<Cell> cells_;
    std::vector<int> members_, cellOf_;
    std::vector<Entry> byColumn_, byRow_;
    std::vector<int> rowPlace_;  // each cell's position in byRow_; in byColumn_ it is its id
    // Marked cells before each position of the two orders.
    std::vector<int> markedBeforeColumn_, markedBeforeRow_;
};

}  // namespace halvo
