/*
 * Builds the pieces on timelines looked up by class name, and moves tube blocks and switches to
 * the labels that show their state.
 */
#include "world/pieces.h"

#include "assets/asset_library.h"

namespace halvo {

Piece::Piece(std::string_view className) : Clip(AssetLibrary::timeline(className)) {}

BuildingBlock::BuildingBlock() : Piece("BuildingBlock") {}

void BuildingBlock::playAnim(const std::string& label) {
    // Asking again for the current label does not restart it, so checkTubes can repeat "tube"
    // freely.
    if (label == anim) return;
    anim = label;
    gotoAndPlay(label);
}

Gate::Gate() : Piece("Gate") {}

Switch::Switch() : Piece("Switch") {}

void Switch::setActive(bool on) {
    active = on;
    gotoAndStop(on ? "on" : "off");
}

Wire::Wire() : Piece("Wire") {}

Carriable::Carriable(std::string_view className) : Piece(className) {}
Battery::Battery() : Carriable("Battery") {}
BouncyBlock::BouncyBlock() : Carriable("BouncyBlock") {}
Key::Key() : Carriable("Key") {}
Tazer::Tazer() : Carriable("Tazer") {}

}  // namespace halvo
