// Rules of play: circuits. The shape pass gives every wire the look of the neighbours it
// meets, the power pass floods power from batteries and pressed switches along chains of
// wires and opens the electric doors they touch, and the switch step turns what stood on a
// switch this frame into its pressed state.

#include "sim/circuits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_control.h"
#include "platform/platform.h"
#include "sim/collision.h"
#include "sim/engine.h"

namespace halvo {

// --- CellIndex ---

namespace {

// The first k in [lo, hi) at which `pred` turns false, for a `pred` true on a prefix.
template <typename Pred>
int partitionBetween(int lo, int hi, Pred pred) {
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (pred(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The same over [0, n), searched outward from `hint`: neighbours usually lie a step or two
// from the cell they neighbour.
template <typename Pred>
int partitionNear(int n, int hint, Pred pred) {
    int lo, hi, step = 1;
    if (hint < n && pred(hint)) {
        lo = hint + 1, hi = lo;
        while (hi < n && pred(hi)) lo = hi + 1, hi = lo + step, step *= 2;
        hi = std::min(hi, n);
    } else {
        hi = hint, lo = hi - 1;
        while (lo >= 0 && !pred(lo)) hi = lo, lo = hi - step, step *= 2;
        lo = std::max(lo + 1, 0);
    }
    return partitionBetween(lo, hi, pred);
}

}  // namespace

CellIndex::CellIndex(const std::vector<Point>& positions) {
    struct Item {
        double x, y;
        int piece;
    };
    std::vector<Item> items;
    items.reserve(positions.size());
    for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
        const Point& p = positions[i];
        if (!std::isnan(p.x) && !std::isnan(p.y)) items.push_back({p.x, p.y, i});
    }
    // Sorting by value makes -0 and 0 one position, as equality has it.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.piece < b.piece;
    });
    cellOf_.assign(positions.size(), -1);
    members_.reserve(items.size());
    for (const Item& it : items) {
        if (cells_.empty() || cells_.back().x != it.x || cells_.back().y != it.y) {
            int at = static_cast<int>(members_.size());
            cells_.push_back({it.x, it.y, at, at});
        }
        members_.push_back(it.piece);
        cells_.back().last = static_cast<int>(members_.size());
        cellOf_[it.piece] = static_cast<int>(cells_.size()) - 1;
    }
    byColumn_.reserve(cells_.size());
    byRow_.reserve(cells_.size());
    for (int c = 0; c < static_cast<int>(cells_.size()); ++c) {
        byColumn_.push_back({cells_[c].x, cells_[c].y, c});
        byRow_.push_back({cells_[c].y, cells_[c].x, c});
    }
    std::sort(byRow_.begin(), byRow_.end(), [](const Entry& a, const Entry& b) {
        if (a.line != b.line) return a.line < b.line;
        return a.place < b.place;
    });
    rowPlace_.resize(cells_.size());
    for (int k = 0; k < static_cast<int>(byRow_.size()); ++k) rowPlace_[byRow_[k].cell] = k;
}

bool CellIndex::has(Point p) const {
    int n = static_cast<int>(byColumn_.size());
    int k = partitionBetween(0, n, [&](int i) {
        const Entry& e = byColumn_[i];
        return e.line < p.x || (e.line == p.x && e.place < p.y);
    });
    return k < n && byColumn_[k].line == p.x && byColumn_[k].place == p.y;
}

CellIndex::Span CellIndex::beside(Point p, Side side) const { return search(p, side, -1); }

CellIndex::Span CellIndex::beside(int cell, Side side) const {
    bool rows = side == LEFT || side == RIGHT;
    return search({cells_[cell].x, cells_[cell].y}, side, rows ? rowPlace_[cell] : cell);
}

CellIndex::Span CellIndex::search(Point p, Side side, int hint) const {
    bool rows = side == LEFT || side == RIGHT;
    double same = rows ? p.y : p.x, other = rows ? p.x : p.y;
    double offset = side == ABOVE || side == LEFT ? -CELL : CELL;
    // A difference with an infinite or NaN coordinate is never a whole cell.
    if (std::isnan(same) || !std::isfinite(other)) return {rows, 0, 0};
    const std::vector<Entry>& o = rows ? byRow_ : byColumn_;
    int n = static_cast<int>(o.size());
    // Along the order the key (line, place − other) never decreases.
    auto before = [&](int k) {
        return o[k].line < same || (o[k].line == same && o[k].place - other < offset);
    };
    auto notAfter = [&](int k) {
        return o[k].line < same || (o[k].line == same && o[k].place - other <= offset);
    };
    int lo = hint < 0 ? partitionBetween(0, n, before) : partitionNear(n, hint, before);
    return {rows, lo, partitionNear(n, lo, notAfter)};
}

void CellIndex::along(bool rows, double shift, double target, double lo, double hi,
                      std::vector<Span>& out) const {
    if (std::isnan(lo) || std::isnan(hi)) return;
    const std::vector<Entry>& o = rows ? byRow_ : byColumn_;
    int n = static_cast<int>(o.size());
    int b = partitionBetween(0, n, [&](int k) { return o[k].line + shift < target; });
    int e = partitionBetween(b, n, [&](int k) { return o[k].line + shift <= target; });
    // The band may hold several lines when the sum rounds; each is sorted on its own.
    for (int start = b; start < e;) {
        int stop = start;
        while (stop < e && o[stop].line == o[start].line) ++stop;
        int from = partitionBetween(start, stop, [&](int k) { return o[k].place < lo; });
        int to = partitionBetween(start, stop, [&](int k) { return o[k].place < hi; });
        if (to > from) out.push_back({rows, from, to});
        start = stop;
    }
}

void CellIndex::countMarked(const std::vector<char>& marked) {
    auto count = [&](const std::vector<Entry>& o, std::vector<int>& before) {
        before.assign(o.size() + 1, 0);
        for (size_t k = 0; k < o.size(); ++k) {
            before[k + 1] = before[k] + (marked[o[k].cell] ? 1 : 0);
        }
    };
    count(byColumn_, markedBeforeColumn_);
    count(byRow_, markedBeforeRow_);
}

bool CellIndex::anyMarked(const Span& s) const {
    const std::vector<int>& before = s.rows ? markedBeforeRow_ : markedBeforeColumn_;
    return s.end > s.begin && before[s.end] > before[s.begin];
}

// --- The circuit rules ---

namespace {

// A side's letters are kept up to this many. One contact per side names a look and any
// repeat names none, so the letters past the first few change nothing; a stage from outside
// could otherwise stack enough wires in two cells to give every wire thousands of letters.
constexpr size_t MAXCONTACTLETTERS = 8;

// The powered tint replaces the colour and keeps the opacity.
constexpr double POWEREDRED = 255, POWEREDGREEN = 169, POWEREDBLUE = 0;

// Engine coordinates of a piece: its layer moves only sideways.
Point enginePoint(const Node& n) { return {n.x + layerOffset(n), n.y}; }

bool inSeamRow(const Wire& w) { return w.y == 0 || w.y == -BLOCKSIZE; }

bool isElectric(const BuildingBlock& d) { return d.door == BuildingBlock::DOORELEC; }

void addLetter(std::string& letters, char letter) {
    if (letters.size() < MAXCONTACTLETTERS) letters += letter;
}

// Adds the letters that the pieces in two spans of `index` give, in the pieces' list
// order: `first` for those of span a, `second` for those of span b.
void addSideLetters(const CellIndex& index, CellIndex::Span a, char first, CellIndex::Span b,
                    char second, std::string& letters, std::vector<std::pair<int, char>>& found) {
    if (letters.size() >= MAXCONTACTLETTERS || (a.begin == a.end && b.begin == b.end)) return;
    size_t room = MAXCONTACTLETTERS - letters.size();
    found.clear();
    auto collect = [&](const CellIndex::Span& s, char letter) {
        for (int k = s.begin; k < s.end; ++k) {
            std::span<const int> members = index.members(index.cellAt(s, k));
            // Only the earliest pieces of a cell can still find room.
            for (size_t m = 0; m < members.size() && m < room; ++m)
                found.push_back({members[m], letter});
        }
    };
    collect(a, first);
    collect(b, second);
    std::sort(found.begin(), found.end());
    for (const auto& f : found) addLetter(letters, f.second);
}

// The letters each rebuilt wire gets from the other wires, all of them in `index` at
// rounded positions: a rebuilt wire meets every wire beside it, whatever that one's row.
void addWireContacts(const CellIndex& index, const std::vector<char>& rebuilt,
                     PieceList<Wire>& wires) {
    std::vector<std::pair<int, char>> found;
    for (size_t i = 0; i < wires.size(); ++i) {
        int c = index.cellOf(static_cast<int>(i));
        if (!rebuilt[i] || c < 0) continue;
        Wire& w = *wires[i];
        addSideLetters(index, index.beside(c, CellIndex::ABOVE), 'T',
                       index.beside(c, CellIndex::BELOW), 'B', w.touchingTB, found);
        addSideLetters(index, index.beside(c, CellIndex::LEFT), 'L',
                       index.beside(c, CellIndex::RIGHT), 'R', w.touchingLR, found);
    }
}

// The letters the pieces of `pieces` give the wires of `rebuilt`, both at exact positions.
// Only wires beside some piece can get any, and there are few pieces, so those wires are
// found from the pieces first.
void addPieceContacts(const CellIndex& pieces, const CellIndex& rebuilt,
                      const std::vector<Point>& wireAt, PieceList<Wire>& wires) {
    std::vector<char> near(rebuilt.cells().size(), 0);
    for (const auto& cell : pieces.cells()) {
        for (auto side : {CellIndex::ABOVE, CellIndex::BELOW, CellIndex::LEFT, CellIndex::RIGHT}) {
            CellIndex::Span s = rebuilt.beside(Point{cell.x, cell.y}, side);
            for (int k = s.begin; k < s.end; ++k) near[rebuilt.cellAt(s, k)] = 1;
        }
    }
    std::vector<std::pair<int, char>> found;
    for (int c = 0; c < static_cast<int>(near.size()); ++c) {
        if (!near[c]) continue;
        for (int i : rebuilt.members(c)) {
            Point p = wireAt[i];
            Wire& w = *wires[i];
            addSideLetters(pieces, pieces.beside(p, CellIndex::ABOVE), 'T',
                           pieces.beside(p, CellIndex::BELOW), 'B', w.touchingTB, found);
            addSideLetters(pieces, pieces.beside(p, CellIndex::LEFT), 'L',
                           pieces.beside(p, CellIndex::RIGHT), 'R', w.touchingLR, found);
        }
    }
}

// A door's rectangle in engine coordinates.
struct DoorEdges {
    double left, top, right, bottom;
    explicit DoorEdges(const BuildingBlock& d) {
        Point p = enginePoint(d);
        left = p.x, top = p.y;
        right = left + BLOCKSIZE * d.scaleX, bottom = top + BLOCKSIZE * d.scaleY;
    }
};

// The cells of `index` along the door's four sides, in the order of their letters: directly
// below it (T for the wire), directly above (B), directly right (L), directly left (R).
void doorSides(const CellIndex& index, const DoorEdges& d,
               std::vector<CellIndex::Span> (&sides)[4]) {
    for (auto& s : sides) s.clear();
    index.along(true, 0, d.bottom, d.left, d.right, sides[0]);
    index.along(true, BLOCKSIZE, d.top, d.left, d.right, sides[1]);
    index.along(false, 0, d.right, d.top, d.bottom, sides[2]);
    index.along(false, BLOCKSIZE, d.left, d.top, d.bottom, sides[3]);
}

// The letters the electric doors give the wires of `rebuilt`, door by door.
void addDoorContacts(const PieceList<BuildingBlock>& doors, const CellIndex& rebuilt,
                     PieceList<Wire>& wires) {
    std::vector<CellIndex::Span> sides[4];
    static constexpr char letters[4] = {'T', 'B', 'L', 'R'};
    for (auto& d : doors) {
        if (!isElectric(*d)) continue;
        doorSides(rebuilt, DoorEdges(*d), sides);
        for (int side = 0; side < 4; ++side) {
            for (const auto& s : sides[side]) {
                for (int k = s.begin; k < s.end; ++k) {
                    for (int i : rebuilt.members(rebuilt.cellAt(s, k))) {
                        Wire& w = *wires[i];
                        addLetter(side < 2 ? w.touchingTB : w.touchingLR, letters[side]);
                    }
                }
            }
        }
    }
}

// Spreads power from sources over the wires of `index` (the wires' engine positions).
// Wires in one cell share every neighbour, so power spreads from cell to cell; the stack
// stands in for the depth-first recursion, whose depth a stage from outside could push past
// any thread's stack.
class PowerFlood {
public:
    explicit PowerFlood(const CellIndex& index) : powered(index.cells().size(), 0), index_(index) {}

    // Powers every wire whose cell shares an edge with the source's cell, and on from each.
    void recurseCircuit(Point source) {
        reach([&](CellIndex::Side side) { return index_.beside(source, side); });
        while (!stack_.empty()) {
            int c = stack_.back();
            stack_.pop_back();
            reach([&](CellIndex::Side side) { return index_.beside(c, side); });
        }
    }

    std::vector<char> powered;  // per cell of the index

private:
    template <typename Beside>
    void reach(Beside beside) {
        for (auto side : {CellIndex::ABOVE, CellIndex::BELOW, CellIndex::LEFT, CellIndex::RIGHT}) {
            CellIndex::Span s = beside(side);
            for (int k = s.begin; k < s.end; ++k) {
                int c = index_.cellAt(s, k);
                if (powered[c]) continue;
                powered[c] = 1;
                stack_.push_back(c);
            }
        }
    }

    const CellIndex& index_;
    std::vector<int> stack_;
};

}  // namespace

void HalvosEngine::checkWires() {
    // 1. Clearing: a slide changes only the contacts across the seam, so later passes
    // rebuild only the seam rows' wires.
    std::vector<char> rebuilt(wires.size(), 0);
    for (size_t i = 0; i < wires.size(); ++i) {
        Wire& w = *wires[i];
        if (checkedWires && !inSeamRow(w)) continue;
        rebuilt[i] = 1;
        w.touchingTB.clear();
        w.touchingLR.clear();
        w.touching.clear();
    }

    // 2. Wire pairs, on positions rounded to whole units. Every pair that holds a rebuilt
    // wire is compared on every pass, so a rebuilt wire meets all the others.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Point nowhere{nan, nan};
    std::vector<Point> exact(wires.size()), rounded(wires.size());
    for (size_t i = 0; i < wires.size(); ++i) {
        exact[i] = enginePoint(*wires[i]);
        rounded[i] = {roundHalfUp(exact[i].x), roundHalfUp(exact[i].y)};
    }
    addWireContacts(CellIndex(rounded), rebuilt, wires);

    // 3. Other contacts, at exact positions: free batteries, switches, electric doors.
    std::vector<Point> rebuiltAt(wires.size(), nowhere);
    for (size_t i = 0; i < wires.size(); ++i) {
        if (rebuilt[i]) rebuiltAt[i] = exact[i];
    }
    CellIndex rebuiltIndex(rebuiltAt);
    if (!rebuiltIndex.cells().empty()) {
        std::vector<Point> at(batts.size());
        for (size_t i = 0; i < batts.size(); ++i)
            at[i] = batts[i]->carried ? nowhere : enginePoint(*batts[i]);
        addPieceContacts(CellIndex(at), rebuiltIndex, exact, wires);
        at.resize(switches.size());
        for (size_t i = 0; i < switches.size(); ++i) at[i] = enginePoint(*switches[i]);
        addPieceContacts(CellIndex(at), rebuiltIndex, exact, wires);
        addDoorContacts(doors, rebuiltIndex, wires);
    }

    // 4. Finishing: the look named by the letters, where the clip has one.
    for (auto& w : wires) {
        if (w->touchingLR == "RL") w->touchingLR = "LR";
        if (w->touchingTB == "BT") w->touchingTB = "TB";
        w->touching = w->touchingTB + w->touchingLR;
        if (w->touching.empty()) w->touching = "NONE";
        if (w->timeline().frameOf(w->touching) > 0) w->gotoAndStop(w->touching);
    }

    // 5.
    checkedWires = true;
}

void HalvosEngine::checkBatts() {
    // 1.
    for (auto& w : wires) w->active = false;

    std::vector<Point> wireAt(wires.size());
    for (size_t i = 0; i < wires.size(); ++i) wireAt[i] = enginePoint(*wires[i]);
    CellIndex index(wireAt);
    PowerFlood flood(index);

    // 2. Batteries. One that lies in a wire's cell powers nothing.
    if (!batts.empty()) {
        std::vector<Point> wireCells(wires.size());
        for (size_t i = 0; i < wires.size(); ++i) wireCells[i] = {wires[i]->x, wires[i]->y};
        CellIndex inLayer(wireCells);
        for (auto& b : batts) {
            if (b->carried || inLayer.has({b->x, b->y})) continue;
            flood.recurseCircuit(enginePoint(*b));
        }
    }

    // 3. Pressed switches supply power by themselves.
    for (auto& s : switches) {
        if (s->active) flood.recurseCircuit(enginePoint(*s));
    }
    for (size_t c = 0; c < index.cells().size(); ++c) {
        if (!flood.powered[c]) continue;
        for (int i : index.members(static_cast<int>(c))) wires[i]->active = true;
    }

    // 4. Doors: open while a powered wire touches a side.
    index.countMarked(flood.powered);
    std::vector<CellIndex::Span> sides[4];
    for (auto& d : doors) {
        if (isElectric(*d)) d->galpha = 1;
    }
    for (auto& d : doors) {
        if (!isElectric(*d)) continue;
        doorSides(index, DoorEdges(*d), sides);
        for (const auto& side : sides) {
            for (const auto& s : side) {
                if (index.anyMarked(s)) d->galpha = 0;
            }
        }
    }

    // 5. Tints. A wire without one before is newly powered.
    std::vector<Wire*> newlyPowered;
    for (auto& w : wires) {
        ColorTransform& c = w->color;
        if (w->active) {
            if (c.redOffset == 0) newlyPowered.push_back(w.get());
            c.redMultiplier = c.greenMultiplier = c.blueMultiplier = 0;
            c.redOffset = POWEREDRED, c.greenOffset = POWEREDGREEN, c.blueOffset = POWEREDBLUE;
        } else {
            c.redMultiplier = c.greenMultiplier = c.blueMultiplier = 1;
            c.redOffset = c.greenOffset = c.blueOffset = 0;
        }
    }

    // 6.
    if (!newlyPowered.empty()) SoundControl::circuitConnect();

    // 7. One spark burst on one of them; the effects layer shares the wire layer's coordinates.
    if (!newlyPowered.empty()) {
        double count = static_cast<double>(newlyPowered.size());
        size_t pick = static_cast<size_t>(std::floor(platform.random.next() * count));
        Wire* w = newlyPowered[std::min(pick, newlyPowered.size() - 1)];
        createSpark(w->x + BLOCKSIZE / 2, w->y + BLOCKSIZE / 2);
    }
}

void HalvosEngine::loop_checkSwitches() {
    for (auto& s : switches) {
        // 1.
        if (s->tempActive != s->active) {
            s->setActive(s->tempActive);
            checkShiftNow = true;
        }
        // 2.
        s->tempActive = false;
    }
}

}  // namespace halvo
