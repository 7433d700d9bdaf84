#include "shell/publish_panel.h"

#include "assets/asset_library.h"

namespace halvo {

namespace {

// In the panel's units, from the form's top-left corner; the panel is centred on its origin.
constexpr Point FORMAT{-250, -95};
constexpr double WIDTH = 500, WORDS = 130, FIELDX = 140, ROW = 40, HEIGHT = 32;
constexpr double TITLEY = -128, TITLESIZE = 20;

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
    form.add(FormItem::words("about", {0, 0, WIDTH, HEIGHT},
                             "The stage as saved goes with the keys of its last won test.", true));
    form.add(FormItem::words("nameWords", {0, ROW, WORDS, HEIGHT}, "stage name"));
    form.add(FormItem::line("stageName", {FIELDX, ROW, WIDTH - FIELDX, HEIGHT}, stageName));
    form.add(FormItem::words("authorWords", {0, 2 * ROW, WORDS, HEIGHT}, "your name"));
    form.add(FormItem::line("author", {FIELDX, 2 * ROW, WIDTH - FIELDX, HEIGHT}, author));
    form.add(FormItem::button("btnSend", {FIELDX, 3 * ROW + 6, 170, HEIGHT}, "publish", [this] {
        if (onPublish && !sending) onPublish();
    }));
    form.add(FormItem::button("btnClose", {WIDTH - 170, 3 * ROW + 6, 170, HEIGHT}, "close", [this] {
        if (onClose) onClose();
    }));
    form.add(FormItem::liveWords("answer", {0, 4 * ROW + 16, WIDTH, HEIGHT}, [this] {
        return sending ? std::string("sending...") : said;
    }));
    addChild(&form);
}

}  // namespace halvo
