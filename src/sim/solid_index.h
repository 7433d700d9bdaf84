#pragma once
// Which pieces of a list may lie near a body, so that a rule tests the body against those
// instead of against every piece of the stage. Pieces are kept by the cell columns they
// cover in their own layer's coordinates: a half slides as a whole, so the index stays right
// while its layers move, and a query adds each layer's offset as it stands. Answers come in
// list order, so a rule that walks them does what a walk over the whole list does.

#include <cstdint>
#include <utility>
#include <vector>

namespace halvo {

class Node;
class Piece;

class PieceColumns {
public:
    // Indexes pieces[i] as list position i. Call again whenever a piece of the list is added,
    // removed, moved or resized.
    void rebuild(const std::vector<const Piece*>& pieces);

    // The list positions, ascending and each once, of every piece that may meet [x0, x1]:
    // in engine coordinates (each piece's layer offset added) when `engine`, else in layer
    // coordinates. Pieces far from the range are left out; those near it still need the
    // rule's own test. Fills `out`, which it clears first.
    void near(double x0, double x1, bool engine, std::vector<int>& out) const;

private:
    // The pieces of one layer.
    struct Group {
        const Node* layer = nullptr;
        std::vector<std::pair<int64_t, int>> byColumn;  // (column, position), sorted
    };
    std::vector<Group> groups_;
    // Pieces too wide, too far out or not finite for columns: always answered.
    std::vector<int> always_;
};

}  // namespace halvo
