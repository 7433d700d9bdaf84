/*
 * Ties each piece class to its clip's timeline, looked up by name, and to its kind tag.
 */
#include "sim/pieces.h"

#include "assets/asset_library.h"

namespace halvo {

Piece::Piece(std::string_view className, PieceKind k) : Clip(AssetLibrary::timeline(className)), kind(k) {}

BuildingBlock::BuildingBlock() : Piece("BuildingBlock", KIND) {}

void BuildingBlock::playAnim(const std::string& label) {
    // Asking for the same label again lets the clip play on instead of restarting it.
    if (label == anim) return;
    anim = label;
    gotoAndPlay(label);
}

Gate::Gate() : Piece("Gate", KIND) {}

Switch::Switch() : Piece("Switch", KIND) {}

// Changes the flag and the picture together; setting `active` alone would leave the old label
// showing.
void Switch::setActive(bool on) {
    active = on;
    gotoAndStop(on ? "on" : "off");
}

Wire::Wire() : Piece("Wire", KIND) {}

Carriable::Carriable(std::string_view className, PieceKind k) : Piece(className, k) {}
Battery::Battery() : Carriable("Battery", KIND) {}
BouncyBlock::BouncyBlock() : Carriable("BouncyBlock", KIND) {}
Key::Key() : Carriable("Key", KIND) {}
Tazer::Tazer() : Carriable("Tazer", KIND) {}

}  // namespace halvo
