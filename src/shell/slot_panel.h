#pragma once
// The panel of the stage slot tools, opened from the select screen's "stage slots" button:
// the paste area, the slot number fields with what each named slot holds now, and the seven
// buttons, drawn as a form over the panel's art. Its back button is wired by the select
// screen, which owns the panel.

#include <memory>

#include "platform/clip.h"
#include "platform/form.h"

namespace halvo {

class SlotTools;

class SlotPanel : public Clip {
public:
    static constexpr double WIDTH = 880, HEIGHT = 700;

    explicit SlotPanel(SlotTools& tools);

    Label title;
    Form form;
    std::unique_ptr<Clip> btnBack;

private:
    // A row: the words saying what it does, a slot field and what that slot holds.
    void fieldRow(double y, const char* words, std::string& field, const char* id);
    void button(const char* id, const char* caption, Rect box, bool (SlotTools::*op)());
    SlotTools& tools_;
};

}  // namespace halvo
