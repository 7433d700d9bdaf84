/*
 * Lays out the stage slot tools as one form and hands the work to `SlotTools`. The text items edit
 * the strings in `tools_.fields` directly, so an operation needs no arguments: a button press
 * calls a `SlotTools` method, which finds the typed values there. The previews and the refusal
 * line go the other way, asking the tools for their words through callbacks.
 */
#include "shell/slot_panel.h"

#include "assets/asset_library.h"
#include "audio/sound_control.h"
#include "shell/slot_tools.h"

namespace halvo {

namespace {

// The panel's layout, in its own units: the origin is the panel's centre, the form's items
// are placed from the form's top-left corner.
constexpr Point FORMAT{-410, -266};
constexpr double FORMWIDTH = 820;
constexpr double AREATOP = 26, AREAHEIGHT = 236;
// The paste area ends at 26 + 236 = 262, so the first row at 282 starts 20 below it; rows 42 apart
// and 32 high leave 10 between them.
constexpr double ROWSTOP = 282, ROWSTEP = 42, ROWHEIGHT = 32;
constexpr double WORDSWIDTH = 230, FIELDX = 235, FIELDWIDTH = 80, PREVIEWX = 330, PREVIEWWIDTH = 310;
// The buttons are 820 - 655 = 165 wide and end at the form's right edge; the previews end at 330 +
// 310 = 640, 15 short of them.
constexpr double BUTTONX = 655, BUTTONWIDTH = FORMWIDTH - BUTTONX;
constexpr double TEXTSIZE = 16;

constexpr Point BACKAT{-395, -305};
constexpr double TITLEY = -302, TITLESIZE = 22;
constexpr uint32_t TITLECOLOUR = 0x1F3A66FF;

// The top of row `n`, counted from 0: row(0) is 282 and row(2) is 366.
double row(int n) { return ROWSTOP + ROWSTEP * n; }

}  // namespace

SlotPanel::SlotPanel(SlotTools& tools) : Clip(AssetLibrary::timeline("SlotsScreen")), tools_(tools) {
    title.text = "stage slots";
    title.size = TITLESIZE;
    title.bold = true;
    title.centred = true;
    title.rgba = TITLECOLOUR;
    title.y = TITLEY;
    title.mouseEnabled = false;
    addChild(&title);

    btnBack = std::make_unique<Clip>(AssetLibrary::timeline("btn_back"));
    btnBack->x = BACKAT.x, btnBack->y = BACKAT.y;
    btnBack->mouseChildren = false;
    btnBack->buttonMode = true;
    addChild(btnBack.get());

    form.x = FORMAT.x, form.y = FORMAT.y;
    form.textSize = TEXTSIZE;
    SlotFields& f = tools_.fields;
    form.add(FormItem::words("areaWords", {0, 0, FORMWIDTH, AREATOP - 4},
                             "The paste area: a stage text to paste or to play, or, with the / key, every slot's text.",
                             true));
    form.add(FormItem::area("text_paste", {0, AREATOP, FORMWIDTH, AREAHEIGHT}, f.text_paste));

    fieldRow(row(0), "copy slot", f.copyFrom, "copyFrom");
    fieldRow(row(1), "to slot", f.copyTo, "copyTo");
    // Copying takes two fields, so its button spans both rows: 324 + 32 - 282 = 74 high.
    button("btn_copy", "copy", {BUTTONX, row(0), BUTTONWIDTH, row(1) + ROWHEIGHT - row(0)}, &SlotTools::doCopy);
    fieldRow(row(2), "empty slot", f.clearFrom, "clearFrom");
    button("btn_clear", "empty it", {BUTTONX, row(2), BUTTONWIDTH, ROWHEIGHT}, &SlotTools::doClear);
    fieldRow(row(3), "insert an empty slot at", f.blankAt, "blankAt");
    button("btn_blank", "insert", {BUTTONX, row(3), BUTTONWIDTH, ROWHEIGHT}, &SlotTools::doBlank);
    fieldRow(row(4), "delete slot", f.deleteFrom, "deleteFrom");
    button("btn_delete", "delete", {BUTTONX, row(4), BUTTONWIDTH, ROWHEIGHT}, &SlotTools::doDelete);
    fieldRow(row(5), "paste the area into slot", f.pasteTo, "pasteTo");
    button("btn_paste", "paste", {BUTTONX, row(5), BUTTONWIDTH, ROWHEIGHT}, &SlotTools::doPaste);
    button("btn_backup", "back up every slot", {0, row(6), 260, ROWHEIGHT}, &SlotTools::doBackup);
    button("btn_playCode", "store the area in slot 999 and play stage 999",
           {280, row(6), FORMWIDTH - 280, ROWHEIGHT}, &SlotTools::doPlayCode);
    // Said only when a press was refused for what the area holds.
    form.add(FormItem::liveWords("refused", {0, row(7) - 2, FORMWIDTH, ROWHEIGHT},
                                 [this] { return tools_.refused; }));
    addChild(&form);
}

// Adds three items whose ids grow from one: "copyFrom" gives "copyFromWords" for the caption,
// "copyFrom" for the field and "copyFromHolds" for the preview. Ids passed in must therefore
// differ from row to row.
void SlotPanel::fieldRow(double y, const char* words, std::string& field, const char* id) {
    form.add(FormItem::words(std::string(id) + "Words", {0, y, WORDSWIDTH, ROWHEIGHT}, words));
    form.add(FormItem::line(id, {FIELDX, y, FIELDWIDTH, ROWHEIGHT}, field));
    // The field is captured by reference so that the preview follows what is typed; a copy would
    // stay at the text from construction. The string must live as long as the form.
    form.add(FormItem::liveWords(std::string(id) + "Holds", {PREVIEWX, y, PREVIEWWIDTH, ROWHEIGHT},
                                 [this, &field] { return tools_.preview(field); }, true));
}

// The operation comes as a member pointer, so one helper serves all the buttons. Its bool result
// is not used here: a refusal reaches the player through `tools_.refused`.
void SlotPanel::button(const char* id, const char* caption, Rect box, bool (SlotTools::*op)()) {
    form.add(FormItem::button(id, box, caption, [this, op] {
        SoundControl::keyboard();
        (tools_.*op)();
    }));
}

}  // namespace halvo
