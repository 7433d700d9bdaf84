#include "sim/collision.h"

#include "audio/sound_control.h"
#include "sim/player.h"
#include "world/pieces.h"

namespace halvo {

bool isPointInBlock(double px, double py, const Piece& piece, bool withOffset) {
    double offset = withOffset && piece.parent() ? piece.parent()->x : 0;
    if (piece.isCarried()) return false;
    if (piece.alpha < 0.1) return false;
    double left = offset + piece.x, top = piece.y;
    return left <= px && px <= left + BLOCKSIZE * piece.cellsX() && top <= py &&
           py <= top + BLOCKSIZE * piece.cellsY();
}

bool testUnlockDoor(Piece& piece, Carrier& carrier) {
    auto* key = dynamic_cast<Key*>(carrier.carrying);
    if (piece.door == 0 || !key || key->type != piece.door) return false;
    key->visible = false;
    if (key->parent()) key->parent()->removeChild(key);
    carrier.carrying = nullptr;  // the key keeps `carried`: it is spent
    if (auto* door = dynamic_cast<BuildingBlock*>(&piece)) door->galpha = 0;
    SoundControl::door();
    return true;
}

}  // namespace halvo
