// The slot tools on the stage store, through the shell as the select screen uses them.

#include "shell/slot_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "audio/sound_control.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/catalogue.h"
#include "platform/events.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"
#include "sim/engine.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;

// Runs each slot tool against a real store in a temporary directory and compares what the tool
// saved with the expected slots. A test fills the live store, flushes it, types into the tools'
// fields and presses a tool; onDisk then opens the directory afresh, so only what reached the disk
// counts. The fixture's tools and the select screen's own SlotTools have separate fields but work
// on the same store. Platform is declared before the wrapper and the tools because both depend on
// it.
struct Slots : ::testing::Test {
    fs::path dir;
    std::ostringstream console;
    Platform p;
    std::unique_ptr<HalvoWrapper> wrapper;
    std::unique_ptr<SlotTools> tools;

    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "halvo-slots-XXXXXX").string();
        // mkdtemp writes the directory's real name over the X's in place, so the string must be
        // writable and is copied to dir only afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir = templ;
        p.dataDir = dir.string();
        p.debug = &console;
        // SoundControl is static and outlives a test, so it is pointed at this Platform's audio
        // before the wrapper is built.
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
        tools = std::make_unique<SlotTools>(*wrapper->main);
    }
    // Taken down in reverse order of building: the tools work on the wrapper's main, and the
    // directory goes only once no store of the wrapper's is left.
    void TearDown() override {
        tools.reset();
        wrapper.reset();
        p.releaseDeferred();
        fs::remove_all(dir);
    }
    // A reference into the live store's JSON, so a change through it is in memory only until the
    // store is flushed.
    nlohmann::json& stages() { return slots::field(wrapper->main->stageStore->data, "stages"); }
    // Only these slots filled, each with a text naming its slot ("s5" in slot 5).
    void only(std::initializer_list<std::pair<int64_t, int64_t>> runs) {
        // Drops the catalogue's stages of a fresh store, or what the last case left.
        stages() = nlohmann::json::object();
        // Both ends of a run are filled: {98, 105} makes eight slots.
        for (auto [a, b] : runs) {
            for (int64_t i = a; i <= b; ++i) slots::setText(stages(), i, "s" + std::to_string(i));
        }
    }
    // Every filled slot as "slot=text", in order, as a store on disk holds it.
    std::string onDisk() {
        // The data is copied out of the short-lived store, and must outlast the loop, whose values
        // point into it.
        auto data = LocalStore::open(p.dataDir, STAGESTORE)->data;
        std::string out;
        for (const auto& [n, v] : slots::ordered(slots::field(data, "stages"))) {
            // get throws on a slot holding anything but a string, which fails the test.
            out += (out.empty() ? "" : " ") + std::to_string(n) + "=" + v->get<std::string>();
        }
        return out;
    }
};

TEST_F(Slots, EachToolMovesTheRunsAsItShould) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int64_t, int64_t>> filled;
        std::function<bool(SlotFields&, SlotTools&)> run;
        std::string after;
    };
    // Blank moves the run from its slot up by one into the first gap: at 3 of 1..10 the gap is 11,
    // so s10 lands there and 3 is left empty. Delete moves the run down instead, but pulls nothing
    // from above 100: from 98, slots 98 and 99 take s99 and s100, 100 empties and s101 stays. At
    // 150 it only empties the slot.
    Case cases[] = {
        {"copy 5 to 7", {{5, 5}}, [](SlotFields& f, SlotTools& t) { f.copyFrom = "5", f.copyTo = "7"; return t.doCopy(); }, "5=s5 7=s5"},
        {"copy reads leading digits", {{5, 5}}, [](SlotFields& f, SlotTools& t) { f.copyFrom = "5abc", f.copyTo = "7"; return t.doCopy(); }, "5=s5 7=s5"},
        {"clear", {{1, 3}}, [](SlotFields& f, SlotTools& t) { f.clearFrom = "2"; return t.doClear(); }, "1=s1 3=s3"},
        {"blank at 3 of 1..10", {{1, 10}}, [](SlotFields& f, SlotTools& t) { f.blankAt = "3"; return t.doBlank(); },
         "1=s1 2=s2 4=s3 5=s4 6=s5 7=s6 8=s7 9=s8 10=s9 11=s10"},
        {"blank stops at the first gap", {{1, 3}, {5, 6}}, [](SlotFields& f, SlotTools& t) { f.blankAt = "2"; return t.doBlank(); },
         "1=s1 3=s2 4=s3 5=s5 6=s6"},
        {"blank at an empty slot changes nothing", {{1, 2}, {4, 5}}, [](SlotFields& f, SlotTools& t) { f.blankAt = "3"; return t.doBlank(); },
         "1=s1 2=s2 4=s4 5=s5"},
        {"delete at 3 of 1..10", {{1, 10}}, [](SlotFields& f, SlotTools& t) { f.deleteFrom = "3"; return t.doDelete(); },
         "1=s1 2=s2 3=s4 4=s5 5=s6 6=s7 7=s8 8=s9 9=s10"},
        {"delete the last of a run", {{1, 4}}, [](SlotFields& f, SlotTools& t) { f.deleteFrom = "4"; return t.doDelete(); }, "1=s1 2=s2 3=s3"},
        {"delete across 100", {{98, 105}}, [](SlotFields& f, SlotTools& t) { f.deleteFrom = "98"; return t.doDelete(); },
         "98=s99 99=s100 101=s101 102=s102 103=s103 104=s104 105=s105"},
        {"delete at 150", {{149, 152}}, [](SlotFields& f, SlotTools& t) { f.deleteFrom = "150"; return t.doDelete(); }, "149=s149 151=s151 152=s152"},
        {"a field reading -3", {{-3, -3}}, [](SlotFields& f, SlotTools& t) { f.clearFrom = "-3"; return t.doClear(); }, ""},
        {"paste of 20 characters", {}, [](SlotFields& f, SlotTools& t) { f.text_paste = std::string(20, 'x'), f.pasteTo = "4"; return t.doPaste(); },
         "4=" + std::string(20, 'x')},
    };
    for (const Case& c : cases) {
        only(c.filled);
        // Puts the starting slots on disk, so a tool that succeeds without moving anything is not
        // compared with the previous case's result.
        wrapper->main->stageStore->flush();
        EXPECT_TRUE(c.run(tools->fields, *tools)) << c.what << ": " << tools->ignored;
        EXPECT_EQ(onDisk(), c.after) << c.what;
        SlotFields empty;
        // Joined, so one leftover in any field fails. Each case relies on this, as it types only
        // its own fields.
        EXPECT_EQ(tools->fields.copyFrom + tools->fields.copyTo + tools->fields.clearFrom + tools->fields.blankAt +
                      tools->fields.deleteFrom + tools->fields.pasteTo + tools->fields.text_paste,
                  "")
            << c.what << ": the fields are emptied";
    }
    // The console gathers the output of all the cases: this line comes from deleting at 3 of
    // 1..10, the next from blanking there.
    EXPECT_NE(console.str().find("copying 4 to 3"), std::string::npos);
    EXPECT_NE(console.str().find("11 is nextEmpty"), std::string::npos);
}

TEST_F(Slots, IgnoredPressesChangeNothingAndKeepTheFields) {
    only({{5, 5}});
    wrapper->main->stageStore->flush();
    // One snapshot serves every case, since no press here may change the store.
    std::string before = onDisk();
    struct Case {
        const char* what;
        std::function<void(SlotFields&)> type;
        std::function<bool(SlotTools&)> press;
    };
    Case cases[] = {
        {"copy with an empty target", [](SlotFields& f) { f.copyFrom = "5"; }, [](SlotTools& t) { return t.doCopy(); }},
        {"copy from an empty slot", [](SlotFields& f) { f.copyFrom = "6", f.copyTo = "7"; }, [](SlotTools& t) { return t.doCopy(); }},
        {"clear of a word", [](SlotFields& f) { f.clearFrom = "five"; }, [](SlotTools& t) { return t.doClear(); }},
        {"paste of 19 characters", [](SlotFields& f) { f.text_paste = std::string(19, 'x'), f.pasteTo = "8"; }, [](SlotTools& t) { return t.doPaste(); }},
        {"delete with nothing typed", [](SlotFields&) {}, [](SlotTools& t) { return t.doDelete(); }},
        // Too long for a slot: refused, and the user is told why.
        {"paste of more than a slot holds",
         [](SlotFields& f) { f.text_paste = std::string(SlotTools::MAXSLOTTEXT + 1, 'x'), f.pasteTo = "8"; },
         [](SlotTools& t) { return t.doPaste(); }},
        {"play code of more than a slot holds",
         [](SlotFields& f) { f.text_paste = std::string(SlotTools::MAXSLOTTEXT + 1, 'x'); },
         [](SlotTools& t) { return t.doPlayCode(); }},
    };
    for (const Case& c : cases) {
        // An ignored press keeps its fields, so they are reset by hand between cases.
        tools->fields = {};
        c.type(tools->fields);
        SlotFields typed = tools->fields;
        EXPECT_FALSE(c.press(*tools)) << c.what;
        EXPECT_FALSE(tools->ignored.empty()) << c.what;
        EXPECT_EQ(onDisk(), before) << c.what;
        EXPECT_EQ(tools->fields.copyFrom, typed.copyFrom) << c.what;
        EXPECT_EQ(tools->fields.copyTo, typed.copyTo) << c.what;
        EXPECT_EQ(tools->fields.text_paste, typed.text_paste) << c.what;
        // Every case sets ignored, but refused is only for text over the limit; exactly
        // MAXSLOTTEXT characters still pass.
        bool tooLong = typed.text_paste.size() > SlotTools::MAXSLOTTEXT;
        EXPECT_EQ(tools->refused.empty(), !tooLong) << c.what << ": " << tools->refused;
    }
    EXPECT_EQ(wrapper->main->engine, nullptr) << "a refused play code starts nothing";
    // A slot's full size is still taken.
    tools->fields.text_paste = std::string(SlotTools::MAXSLOTTEXT, 'y');
    tools->fields.pasteTo = "8";
    EXPECT_TRUE(tools->doPaste());
    // The last case above left a refusal standing, so this also shows that a successful paste
    // clears it.
    EXPECT_TRUE(tools->refused.empty());
}

TEST_F(Slots, BackupsExportAndPlayCode) {
    // "/" on a freshly refreshed store gives back exactly the catalogue text.
    EXPECT_TRUE(tools->exportSlots());
    EXPECT_EQ(tools->fields.text_paste, CATALOGUETEXT);
    EXPECT_TRUE(tools->doBackup());
    EXPECT_TRUE(tools->doBackup());
    auto data = LocalStore::open(p.dataDir, STAGESTORE)->data;
    ASSERT_TRUE(data["stagesBackup"].is_array());
    EXPECT_EQ(data["stagesBackup"].size(), 2u);
    // Each backup appends a whole copy of the slots, and nothing changed between the two presses.
    EXPECT_EQ(data["stagesBackup"][1], slots::field(data, "stages"));
    // Play code with an empty area stores an empty text (so the export skips 999) and starts
    // the catalogue's stage 999.
    tools->fields.text_paste.clear();
    // The 20-character minimum of paste does not apply here: an empty text is stored and the stage
    // still starts.
    EXPECT_TRUE(tools->doPlayCode());
    ASSERT_NE(wrapper->main->engine, nullptr);
    EXPECT_EQ(wrapper->main->engine->stageNum, "999");
    EXPECT_EQ(slots::text(slots::field(LocalStore::open(p.dataDir, STAGESTORE)->data, "stages"), 999), "");
    // While a stage runs the tools do nothing.
    tools->fields.clearFrom = "1";
    // The same field cleared a slot in the first test, so it is the running engine that stops this
    // press.
    EXPECT_FALSE(tools->doClear());
}

// "/" on the select screen fills the paste area with the export of every slot.
TEST_F(Slots, SlashOnTheSelectScreenExportsEverySlot) {
    // The key fills the screen's own tools, not the fixture's, so those are the ones to look at.
    SlotTools& panel = *wrapper->main->stageSelect->slotTools;
    panel.fields.text_paste = "something typed";
    KeyEvent slash{keycode::SLASH};
    p.root.dispatchKeyDown(slash);
    EXPECT_EQ(panel.fields.text_paste, CATALOGUETEXT);
    // During a stage the key is the stage's.
    panel.fields.text_paste.clear();
    // The area was emptied first, so an export triggered by the second press would show.
    wrapper->main->runStage("1", false);
    p.root.dispatchKeyDown(slash);
    EXPECT_EQ(panel.fields.text_paste, "");
}

}  // namespace
}  // namespace halvo
