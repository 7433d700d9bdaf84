#include "shell/stage_cards.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_library.h"
#include "shell/words.h"
#include "sim/engine.h"
#include "world/leading_integer.h"
#include "world/number_text.h"

namespace halvo {

namespace {

// The name's bar near the top of the canvas, clear of the stage's middle and under the row
// the first stages' hints take when they stand lifted.
constexpr double NAMEY = 68, NAMESIZE = 18, NAMEPAD = 7;
constexpr double NAMEWIDTH = 420;
constexpr uint32_t PLATE = 0x1C222CA8;
// The card, centred over the upper part of the canvas, between the name's bar and the hints.
constexpr double CARDX = 512, CARDY = 142;
constexpr uint32_t INK = 0x2A3440FF;

}  // namespace

StageCards::StageCards() {
    mouseEnabled = mouseChildren = false;
    namePlate.addRect(512 - NAMEWIDTH / 2, NAMEY - NAMEPAD, NAMEWIDTH, NAMESIZE + 2 * NAMEPAD, PLATE);
    addChild(&namePlate);
    placeWords(*this, name, "", 512, NAMEY - 2, {NAMESIZE, true, 0xFFFFFFFF});
    card = std::make_unique<Clip>(AssetLibrary::timeline("StageCard"));
    card->x = CARDX, card->y = CARDY;
    addChild(card.get());
    placeWords(*card, cleared, "", 0, -30, {26, true, INK});
    placeWords(*card, time, "", 0, 8, {17, false, INK});
    clear();
}

void StageCards::start(const std::string& title) {
    title_ = title;
    name.text = title;
    namePlate.visible = name.visible = !title.empty();
    namePlate.alpha = name.alpha = 1;
    card->visible = false;
}

void StageCards::follow(const HalvosEngine& engine) {
    if (name.visible) {
        double a = std::clamp((NAMEFRAMES + FADEFRAMES - engine.roundTime) / FADEFRAMES, 0.0, 1.0);
        namePlate.alpha = name.alpha = a;
        if (a == 0) namePlate.visible = name.visible = false;
    }
    if (engine.win && !card->visible) {
        namePlate.visible = name.visible = false;
        cleared.text = (title_.empty() ? std::string("Stage") : title_) + " cleared";
        // The stage's clock stops at the win: its time in seconds, to a tenth.
        time.text = "in " + formatNumber(std::round(engine.roundTime / 3.0) / 10.0) + " seconds";
        card->visible = true;
    }
}

void StageCards::clear() {
    title_.clear();
    namePlate.visible = name.visible = false;
    card->visible = false;
}

std::string stageTitle(const std::string& key, const std::string& publishedName) {
    if (key.starts_with("published_")) return publishedName;
    auto n = spellsInteger(key) ? leadingInteger(key) : std::nullopt;
    // The numbered stages of the select screen; the credits and pasted stages have no name.
    if (n && *n >= 1 && *n <= 20) return "Stage " + key;
    return "";
}

}  // namespace halvo
