/*
 * Builds the pause panel out of a title, a hint line and a row of three buttons with a caption
 * under each. The constructor does all the work and sets no handlers: the buttons are public
 * members, left for the panel's owner to connect.
 */
#include "shell/pause_screen.h"

#include <string>

#include "assets/asset_library.h"
#include "shell/words.h"

namespace halvo {

namespace {

constexpr uint32_t INK = 0x2A3440FF;
constexpr double TITLEY = -78, TITLESIZE = 24;
constexpr double HINTY = 82, HINTSIZE = 13;
constexpr double BUTTONY = 12, BUTTONSTEP = 140, CAPTIONY = 44, CAPTIONSIZE = 14;

}  // namespace

PauseScreen::PauseScreen() : Clip(AssetLibrary::timeline("PauseScreen")) {
    name = "PauseScreen";
    placeWords(*this, title, "Paused", 0, TITLEY, {TITLESIZE, true, INK});
    placeWords(*this, hint, "Escape goes on, Backspace leaves", 0, HINTY, {HINTSIZE, false, INK});
    struct Button {
        std::unique_ptr<Clip>* clip;
        const char* className;
        const char* caption;
    } buttons[] = {{&btnResume, "btnResume", "Resume"},
                   {&btnRestartStage, "btnRestartStage", "Restart the stage"},
                   {&btnLeaveStage, "btnLeaveStage", "Leave the stage"}};
    // The row is centred on the panel's origin: x takes -140, 0 and 140.
    double x = -BUTTONSTEP;
    for (const Button& b : buttons) {
        auto c = std::make_unique<Clip>(AssetLibrary::timeline(b.className));
        c->name = b.className;
        c->x = x, c->y = BUTTONY;
        c->mouseChildren = false;
        c->buttonMode = true;
        // The child is added by raw pointer before ownership moves into the member; the clip
        // itself does not move, so that pointer stays good.
        addChild(c.get());
        *b.clip = std::move(c);
        auto l = std::make_unique<Label>();
        placeWords(*this, *l, b.caption, x, CAPTIONY, {CAPTIONSIZE, false, INK});
        captions.push_back(std::move(l));
        x += BUTTONSTEP;
    }
}

}  // namespace halvo
