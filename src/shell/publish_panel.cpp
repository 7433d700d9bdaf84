/*
 * Lays out the publish form and ties it to the panel's own members: the two text lines edit
 * `stageName` and `author`, and the buttons call `onPublish` and `onClose`. Nothing is sent from
 * here; the owner sets the two callbacks and keeps `sending` and `said` up to date, which the
 * answer line reads.
 */
#include "shell/publish_panel.h"

#include "assets/asset_library.h"

namespace halvo {

namespace {

// In the panel's units, from the form's top-left corner; the panel is centred on its origin.
constexpr Point FORMAT{-250, -78};
// A field starts at 140 and is 500 - 140 = 360 wide, ending at the form's right edge; rows 40
// apart with items 32 high leave 8 between them.
constexpr double FORMWIDTH = 500, WORDS = 130, FIELDX = 140, ROW = 40, ITEMHEIGHT = 32;
constexpr double TITLEY = -104, TITLESIZE = 20;

}  // namespace

PublishPanel::PublishPanel() : Clip(AssetLibrary::timeline("PublishScreen")) {
    title.text = "publish this stage";
    title.size = TITLESIZE;
    title.bold = true;
    title.centred = true;
    title.rgba = 0x1F3A66FF;
    title.y = TITLEY;
    title.mouseEnabled = false;
    addChild(&title);

    form.x = FORMAT.x, form.y = FORMAT.y;
    form.add(FormItem::words("about", {0, 0, FORMWIDTH, ITEMHEIGHT},
                             "The stage as saved goes with the keys of its last won test.", true));
    form.add(FormItem::words("nameWords", {0, ROW, WORDS, ITEMHEIGHT}, "stage name"));
    form.add(FormItem::line("stageName", {FIELDX, ROW, FORMWIDTH - FIELDX, ITEMHEIGHT}, stageName));
    form.add(FormItem::words("authorWords", {0, 2 * ROW, WORDS, ITEMHEIGHT}, "your name"));
    form.add(FormItem::line("author", {FIELDX, 2 * ROW, FORMWIDTH - FIELDX, ITEMHEIGHT}, author));
    // A press while an answer is awaited does nothing, so the stage is not posted twice.
    form.add(FormItem::button("btnSend", {FIELDX, 3 * ROW + 6, 170, ITEMHEIGHT}, "publish", [this] {
        if (onPublish && !sending) onPublish();
    }));
    form.add(FormItem::button("btnClose", {FORMWIDTH - 170, 3 * ROW + 6, 170, ITEMHEIGHT}, "close", [this] {
        if (onClose) onClose();
    }));
    form.add(FormItem::liveWords("answer", {0, 4 * ROW + 16, FORMWIDTH, ITEMHEIGHT}, [this] {
        return sending ? std::string("sending...") : said;
    }));
    addChild(&form);
}

}  // namespace halvo
