#pragma once
// The tools for the stage texts kept in the stage store's slots: copy a slot to another,
// empty one, insert an empty slot (moving the run above it up), delete one (moving the run
// above it down), paste a text into a slot, keep a backup of all slots, store a text in slot
// 999 and start stage 999, and the "/" export of every slot into the paste area. They change
// the stage store only; what is played comes from the catalogue.

#include <cstdint>
#include <optional>
#include <string>

namespace halvo {

class HalvosMain;

// The texts of the tools' fields, as the user typed them.
struct SlotFields {
    std::string text_paste;  // the paste area
    std::string copyFrom, copyTo, clearFrom, blankAt, deleteFrom, pasteTo;
};

class SlotTools {
public:
    // Delete moves stages down onto a removed slot only up to this slot.
    static constexpr int64_t DELETEBOUND = 100;
    // A paste shorter than this is taken for a slip.
    static constexpr std::size_t MINPASTE = 20;
    static constexpr int64_t PLAYCODESLOT = 999;
    // A slot holds no more than a stage text can be: one pasted text can never outgrow the
    // store, which would then be refused whole at the next start.
    static const std::size_t MAXSLOTTEXT;

    explicit SlotTools(HalvosMain& main);

    SlotFields fields;
    // Why the last operation did nothing, naming the field; empty when it acted.
    std::string ignored;
    // The reason, for the user, when the last press was refused for what it held (a text too
    // long for a slot); the panel shows it. Other ignored presses are not reported.
    std::string refused;

    // One operation each; false when the press was ignored (see `ignored`).
    bool doCopy();
    bool doClear();
    bool doBlank();
    bool doDelete();
    bool doPaste();
    bool doBackup();
    bool doPlayCode();
    // The "/" key: the paste area gets the export of every filled slot.
    bool exportSlots();

    // What the slot a field names holds now, in a few words for beside the field: "slot n:"
    // and its first characters or "empty"; nothing while the field is empty.
    std::string preview(const std::string& field);
    static constexpr std::size_t PREVIEWCHARS = 28;

private:
    // Whether the tools work now: only while the select screen shows.
    bool shown();
    // The slot number a field holds by the leading-integer rule, or none, saying why.
    std::optional<int64_t> slotIn(const std::string& field, const char* name);
    std::string slot(int64_t n);
    void setSlot(int64_t n, const std::string& text);
    void flush();

    HalvosMain& main_;
};

}  // namespace halvo
