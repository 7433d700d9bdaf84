/*
 * Carries out the slot operations on the "stages" field of the stage store's JSON. Each operation
 * empties both messages and then asks shown() before it touches the store, because the helpers
 * below dereference main_.stageStore without a check. Slot numbers come through slotIn(), texts
 * through slot() and setSlot(), and an operation that changes slots flushes once, after its last
 * write. Typed fields are emptied only on success, so an ignored press leaves them to be
 * corrected. preview() stands apart: it checks the store itself and leaves the messages alone.
 */
#include "shell/slot_tools.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"
#include "world/leading_integer.h"
#include "world/stage_text.h"

namespace halvo {

const std::size_t SlotTools::MAXSLOTTEXT = MAXSTAGETEXT;

namespace {
// The paste area's text when it is too long for a slot, said as the panel says it.
std::string tooLong(std::size_t bytes) {
    // Whole-number division rounds down: 1,500,000 bytes read as 1464 KB.
    return "The paste area holds " + std::to_string(bytes / 1024) + " KB, more than the " +
           std::to_string(SlotTools::MAXSLOTTEXT / 1024 / 1024) + " MB a slot can hold: nothing was stored.";
}
}  // namespace

SlotTools::SlotTools(HalvosMain& main) : main_(main) {}

bool SlotTools::shown() {
    if (main_.stageSelect && main_.stageSelect->visible && !main_.engine && main_.stageStore) return true;
    ignored = "the select screen is not shown";
    return false;
}

// Sets only `ignored`, not `refused`, so a missing or unreadable number is not reported to the
// user. The number's range is not checked here.
std::optional<int64_t> SlotTools::slotIn(const std::string& field, const char* name) {
    if (field.empty()) {
        ignored = std::string(name) + " is empty";
        return std::nullopt;
    }
    auto n = leadingInteger(field);
    if (!n) ignored = std::string(name) + " holds no number";
    return n;
}

std::string SlotTools::slot(int64_t n) { return slots::text(slots::field(main_.stageStore->data, "stages"), n); }

void SlotTools::setSlot(int64_t n, const std::string& text) {
    slots::setText(slots::field(main_.stageStore->data, "stages"), n, text);
}

void SlotTools::flush() { main_.stageStore->flush(); }

bool SlotTools::doCopy() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    auto from = slotIn(fields.copyFrom, "copyFrom");
    if (!from) return false;
    auto to = slotIn(fields.copyTo, "copyTo");
    if (!to) return false;
    std::string text = slot(*from);
    // Copying an empty slot changes nothing, and the fields keep what was typed.
    if (text.empty()) {
        ignored = "slot " + std::to_string(*from) + " is empty";
        return false;
    }
    main_.platform.log("copying " + std::to_string(*from) + " to " + std::to_string(*to));
    setSlot(*to, text);
    flush();
    fields.copyFrom.clear();
    fields.copyTo.clear();
    return true;
}

bool SlotTools::doClear() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    auto n = slotIn(fields.clearFrom, "clearFrom");
    if (!n) return false;
    setSlot(*n, "");
    flush();
    fields.clearFrom.clear();
    return true;
}

bool SlotTools::doBlank() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    auto n = slotIn(fields.blankAt, "blankAt");
    if (!n) return false;
    // Where slot n is empty already there is nothing to insert: moving the run above it up
    // would only open a second gap.
    if (!slot(*n).empty()) {
        // e becomes the first empty slot above n, the end of the run that has to move.
        int64_t e = *n + 1;
        while (e < MAXSTAGENUMBER && !slot(e).empty()) ++e;
        main_.platform.log(std::to_string(e) + " is nextEmpty");
        // Goes from the top down, so each text is copied before its slot is overwritten. With 3, 4
        // and 5 filled and n = 3, e is 6: 5 goes to 6, 4 to 5, 3 to 4, and then slot 3 is emptied.
        for (int64_t i = e; i > *n; --i) {
            main_.platform.log("copying " + std::to_string(i - 1) + " to " + std::to_string(i));
            setSlot(i, slot(i - 1));
        }
        setSlot(*n, "");
        flush();
    }
    fields.blankAt.clear();
    return true;
}

bool SlotTools::doDelete() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    auto n = slotIn(fields.deleteFrom, "deleteFrom");
    if (!n) return false;
    int64_t i = *n;
    // Goes from the bottom up, the reverse of doBlank(), and stops at the first gap. With 3, 4 and
    // 5 filled and n = 3, 4 goes to 3, 5 to 4, and slot 5 is emptied below. At the bound, slot 100
    // still moves to 99, but 101 stays where it is; from 100 up, the slot is only emptied.
    while (i < DELETEBOUND && !slot(i + 1).empty()) {
        main_.platform.log("copying " + std::to_string(i + 1) + " to " + std::to_string(i));
        setSlot(i, slot(i + 1));
        ++i;
    }
    setSlot(i, "");
    flush();
    fields.deleteFrom.clear();
    return true;
}

bool SlotTools::doPaste() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    // Both limits count bytes, not characters. Only this one fills `refused` too, so the panel
    // tells the user; a short paste is ignored quietly.
    if (fields.text_paste.size() > MAXSLOTTEXT) {
        ignored = refused = tooLong(fields.text_paste.size());
        return false;
    }
    if (fields.text_paste.size() < MINPASTE) {
        ignored = "text_paste holds fewer than " + std::to_string(MINPASTE) + " characters";
        return false;
    }
    auto n = slotIn(fields.pasteTo, "pasteTo");
    if (!n) return false;
    setSlot(*n, fields.text_paste);
    flush();
    fields.text_paste.clear();
    fields.pasteTo.clear();
    return true;
}

bool SlotTools::doBackup() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    nlohmann::json& data = main_.stageStore->data;
    // A value of another kind is replaced by an empty array, since push_back needs an array.
    if (!data.contains("stagesBackup") || !data["stagesBackup"].is_array()) data["stagesBackup"] = nlohmann::json::array();
    // The whole "stages" value is added as one element, so earlier backups are kept and the list
    // grows with each press.
    data["stagesBackup"].push_back(slots::field(data, "stages"));
    flush();
    main_.platform.log(std::to_string(data["stagesBackup"].size()));
    return true;
}

bool SlotTools::doPlayCode() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    if (fields.text_paste.size() > MAXSLOTTEXT) {
        ignored = refused = tooLong(fields.text_paste.size());
        return false;
    }
    // Unlike doPaste(), there is no minimum length: an empty paste area empties this slot, and the
    // stage still starts.
    setSlot(PLAYCODESLOT, fields.text_paste);
    flush();
    fields.text_paste.clear();
    // What starts is the catalogue's stage 999: numbered stages are always played from it.
    main_.stageSelected(PLAYCODESLOT, false);
    return true;
}

bool SlotTools::exportSlots() {
    ignored.clear();
    refused.clear();
    if (!shown()) return false;
    // Replaces whatever was in the paste area; the store is only read, so nothing is flushed.
    fields.text_paste = main_.exportAllStages();
    return true;
}

std::string SlotTools::preview(const std::string& field) {
    if (field.empty() || !main_.stageStore) return "";
    auto n = leadingInteger(field);
    if (!n) return "not a slot number";
    std::string said = "slot " + std::to_string(*n) + ": ";
    std::string text = slot(*n);
    if (text.empty()) return said + "empty";
    // The cut is in bytes and steps back over UTF-8 continuation bytes (10xxxxxx). If a two-byte
    // character fills bytes 27 and 28, the cut moves from 28 to 27 and drops it whole.
    std::size_t cut = std::min(text.size(), PREVIEWCHARS);
    // Never in the middle of a character.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // Control characters such as line breaks become spaces, keeping the preview on one line.
    // Without the cast, a signed char of 0x80 or more would be negative and turn into a space as
    // well.
    for (std::size_t i = 0; i < cut; ++i) said += static_cast<unsigned char>(text[i]) < 0x20 ? ' ' : text[i];
    return cut < text.size() ? said + "..." : said;
}

}  // namespace halvo
