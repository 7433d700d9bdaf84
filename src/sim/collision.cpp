/*
 * Tests points and boxes against a piece's rectangle, placed by its layer offset, and spends a
 * matching carried key to set a door fading.
 */
#include "sim/collision.h"

#include "audio/sound_control.h"
#include "sim/player.h"
#include "sim/pieces.h"

namespace halvo {

bool isPointInBlock(double px, double py, const Piece& piece, bool withOffset) {
    double offset = withOffset ? layerOffset(piece) : 0;
    if (piece.isCarried()) return false;
    if (piece.alpha < 0.1) return false;
    double left = offset + piece.x, top = piece.y;
    return left <= px && px <= left + BLOCKSIZE * piece.cellsX() && top <= py &&
           py <= top + BLOCKSIZE * piece.cellsY();
}

bool mayTouch(const Piece& piece, double x0, double y0, double x1, double y1) {
    double left = layerOffset(piece) + piece.x;
    double right = left + BLOCKSIZE * piece.cellsX();
    double top = piece.y, bottom = top + BLOCKSIZE * piece.cellsY();
    // Touching edges count, as in the closed point test; a negative width or height holds no
    // point, so it fails too.
    return left <= x1 && right >= x0 && top <= y1 && bottom >= y0 && left <= right && top <= bottom;
}

bool testUnlockDoor(Piece& piece, Carrier& carrier) {
    auto* key = pieceAs<Key>(carrier.carrying);
    if (piece.door == 0 || !key || key->type != piece.door) return false;
    key->visible = false;
    if (key->parent()) key->parent()->removeChild(key);
    carrier.carrying = nullptr;  // the key keeps `carried`: it is spent
    // Only the target changes: loop_animateEffects lowers alpha by 0.1 a frame, so a door at 1
    // keeps being hit until the tenth frame.
    if (auto* door = pieceAs<BuildingBlock>(&piece)) door->galpha = 0;
    SoundControl::door();
    return true;
}

}  // namespace halvo
