#pragma once
// The records of a stage's pieces. Each is a clip of the asset library; the rules read and
// change their fields, and a piece shows its state by the label its clip stands at.

#include <string>
#include <string_view>
#include <vector>

#include "platform/clip.h"
#include "world/stage_description.h"

namespace halvo {

class HalvosEngine;

// Which class a piece is, for the rules that treat kinds apart.
enum class PieceKind { BuildingBlock, Gate, Switch, Wire, Battery, BouncyBlock, Key, Tazer };

// What every piece shares: its owner, and the answers the collision and door rules ask for.
class Piece : public Clip {
public:
    Piece(std::string_view className, PieceKind kind);
    const PieceKind kind;
    HalvosEngine* engine = nullptr;
    // The door kind; 0 unless a door. Kept as the stage text gives it: any value but 0
    // makes a door, and only the kinds 1 to 4 have a look of their own.
    double door = 0;
    virtual bool isCarried() const { return false; }
    // The size in cells that the point test sees: a block's scales, the gate's two cells,
    // one cell for the rest. Asked for every body against every piece near it, so no
    // virtual call.
    double cellsX() const { return kind == PieceKind::BuildingBlock ? scaleX : kind == PieceKind::Gate ? 2 : 1; }
    double cellsY() const { return kind == PieceKind::BuildingBlock ? scaleY : kind == PieceKind::Gate ? 2 : 1; }
};

// The piece as its own class when it is of that kind, else none.
template <typename T>
T* pieceAs(Piece* p) {
    return p && p->kind == T::KIND ? static_cast<T*>(p) : nullptr;
}
template <typename T>
const T* pieceAs(const Piece* p) {
    return p && p->kind == T::KIND ? static_cast<const T*>(p) : nullptr;
}

// The horizontal offset of the layer a piece lies in: its engine x is its x plus this.
inline double layerOffset(const Node& n) { return n.parent() ? n.parent()->x : 0; }

// Plain block, tube block, door or lava block. At scale 1 it covers one cell; its scales are
// its width and height in cells.
class BuildingBlock : public Piece {
public:
    static constexpr PieceKind KIND = PieceKind::BuildingBlock;
    static constexpr double BLOCKSIZE = halvo::BLOCKSIZE;
    static constexpr int DOORELEC = 1;
    static constexpr int DOORKEYRED = 2;
    static constexpr int DOORKEYBLUE = 3;
    static constexpr int DOORKEYGREEN = 4;

    BuildingBlock();
    bool tube = false;
    bool lava = false;
    int tubePos = 0;       // tube direction, +1 or -1
    int forceTubePos = 0;  // nothing gives it another value; written back as "ftp"
    bool tubeActive = false, newTubeActive = false;
    double galpha = 1;  // a door's target opacity: 1 closed, 0 open
    bool carried = false;
    std::string anim;  // the label last started by playAnim
    std::vector<Node*> particles;
    bool moving = false, scaling = false;  // an editor drag is in progress
    Point bottomCorner;

    // Plays from `label` until a stop, unless that label was the last one started.
    void playAnim(const std::string& label);
};

// The exit. Shown at scale 2, so the win test sees 2 x 2 cells from its position.
class Gate : public Piece {
public:
    static constexpr PieceKind KIND = PieceKind::Gate;
    Gate();
    bool moving = false;
    bool carried = false;
    std::vector<Node*> particles;
};

// A pressure switch, one cell in a wire layer.
class Switch : public Piece {
public:
    static constexpr PieceKind KIND = PieceKind::Switch;
    Switch();
    bool active = false;      // pressed, in effect
    bool tempActive = false;  // something stands on it this frame
    bool carried = false;
    void setActive(bool on);
};

// One cell of wire.
class Wire : public Piece {
public:
    static constexpr PieceKind KIND = PieceKind::Wire;
    Wire();
    bool active = false;
    std::string touchingTB, touchingLR, touching;
};

// A piece the robot and the monsters can carry.
class Carriable : public Piece {
public:
    Carriable(std::string_view className, PieceKind kind);
    Point v;
    bool grounded = true, newGrounded = true;
    Node* carried = nullptr;  // the carrier, or none
    double startx = 0, starty = 0;  // where it was added, in layer coordinates
    double dFromP = 0;
    bool isCarried() const override { return carried != nullptr; }
};

class Battery : public Carriable {
public:
    static constexpr PieceKind KIND = PieceKind::Battery;
    Battery();
};

class BouncyBlock : public Carriable {
public:
    static constexpr PieceKind KIND = PieceKind::BouncyBlock;
    BouncyBlock();
};

class Key : public Carriable {
public:
    static constexpr PieceKind KIND = PieceKind::Key;
    Key();
    double type = 0;  // equal to the door kind it opens; kept as the stage text gives it
};

class Tazer : public Carriable {
public:
    static constexpr PieceKind KIND = PieceKind::Tazer;
    Tazer();
};

}  // namespace halvo
