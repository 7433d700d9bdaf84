/*
 * Checks how a catalogue text, a run of records made of a bar, a number, a comma and a stage text,
 * is parsed, exported and copied into the JSON stores on disk, and then holds the built-in
 * catalogue to rules of its own. The store tests work in a fresh temp directory, and most put a
 * store or a game run in a scope of its own, so that the next one to open the files reads what was
 * left on disk. The built-in tests parse CATALOGUETEXT and look records up by number, passing over
 * real stages that are not there yet. HoldsAllTwentyRealStages decides whether such a gap is a
 * skip or a failure.
 */
#include "shell/catalogue.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "audio/sound_control.h"
#include "shell/builtin_stages.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "shell/halvos_main.h"
#include "world/leading_integer.h"
#include "test_support.h"
#include "world/stage_text.h"

namespace halvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The cases fix the reading rules. A record's number is the leading integer before its first
// comma, and its text runs to the next comma or bar, so "|5,a,b" gives 5 the text "a". A record
// with no comma has an empty text, one with no number is dropped, a later record replaces an
// earlier one of the same number, and a number too large to hold becomes MAXSTAGENUMBER.
TEST(ReadCatalogue, ReadsRecordsAndSurvivesADamagedText) {
    struct Case {
        const char* text;
        Catalogue want;
    } cases[] = {
        {"", {}},
        {"|1,<stage>a</stage>|2,<stage>b</stage>", {{1, "<stage>a</stage>"}, {2, "<stage>b</stage>"}}},
        {"junk before|3,c", {{3, "c"}}},
        // The piece before the first bar is read like any other.
        {"7,x|8,y", {{7, "x"}, {8, "y"}}},
        {"|5", {{5, ""}}},
        {"|5,a,b", {{5, "a"}}},
        {"|  -3x,neg|0,zero", {{-3, "neg"}, {0, "zero"}}},
        {"|abc,skipped|,no number|4,d", {{4, "d"}}},
        {"|6,first|6,second", {{6, "second"}}},
        {"|6,first|6", {{6, ""}}},
        {"||,|9,i|", {{9, "i"}}},
        {"|99999999999999999999999,big", {{MAXSTAGENUMBER, "big"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(readCatalogue(c.text), c.want) << c.text;

    // A text of 150,000 different numbers shows that the map stays within MAXCATALOGUERECORDS. The
    // record read first must survive the limit, or at(0) throws.
    std::string flood;
    for (int i = 0; i < 150'000; ++i) flood += "|" + std::to_string(i) + ",x";
    Catalogue read = readCatalogue(flood);
    EXPECT_LE(read.size(), MAXCATALOGUERECORDS);
    EXPECT_EQ(read.at(0), "x");
}

// The slots are set out of order, and a JSON object sorts its keys as strings, where "10" comes
// before "5", so the export has to order them by number to give -2, 5, 10. Slots with an empty
// text, or with a value that is no text, are left out.
TEST(ExportStages, GivesFilledSlotsInOrderAndATextWithACommaWhole) {
    json store = {{"stages", json::object()}};
    json& stages = store["stages"];
    slots::setText(stages, 10, "<stage>ten</stage>");
    slots::setText(stages, -2, "<stage>minus two</stage>");
    slots::setText(stages, 5, "<stage>pasted, with a comma</stage>");
    slots::setText(stages, 999, "");  // the play-code button with an empty paste area
    stages["3"] = 42;                  // not a text: a damaged file's
    std::string out = exportStages(store);
    EXPECT_EQ(out, "|-2,<stage>minus two</stage>|5,<stage>pasted, with a comma</stage>|10,<stage>ten</stage>");
    // Read back as a catalogue, the pasted text is cut at its first comma.
    EXPECT_EQ(readCatalogue(out).at(5), "<stage>pasted");
    // A store with no "stages" at all exports as an empty text instead of throwing.
    EXPECT_EQ(exportStages(json::object()), "");
}

// A data directory of real files, fresh for each test.
struct DataDir : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "halvo_catalogue_test_XXXXXX").string();
        // mkdtemp writes the real name over the six X in the string itself, so the path is taken
        // from templ only after the call. If it fails, the fatal assertion keeps the test body
        // from running without a directory.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::unique_ptr<LocalStore> store(const char* name) { return LocalStore::open(dir.string(), name); }
    // The bytes on disk, unparsed, so that two states of a file can be compared exactly. A file
    // that cannot be opened reads as an empty string.
    std::string fileOf(const char* name) {
        std::ifstream in(dir / (std::string(name) + ".json"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// One start of the game on the data directory.
struct GameRun {
    // The wrapper is built on the platform, so p is declared before it and destroyed after it.
    Platform p;
    std::ostringstream debug;
    std::unique_ptr<HalvoWrapper> wrapper;
    // The data directory and the debug stream are set before the wrapper is made, as the stores
    // are read, and any damage in them reported, by the time this constructor ends.
    explicit GameRun(const fs::path& dir) {
        p.dataDir = dir.string();
        p.debug = &debug;
        SoundControl::attach(p.audio.get(), &p.random);
        wrapper = std::make_unique<HalvoWrapper>(p);
        p.root.addChild(wrapper.get());
    }
    // The wrapper goes first, while the platform and its sound still stand. SoundControl is shared
    // by the whole program and would otherwise keep pointers into a platform that is about to go.
    ~GameRun() {
        wrapper.reset();
        SoundControl::attach(nullptr, nullptr);
    }
    HalvosMain& main() { return *wrapper->main; }
};

// Gives the slots as a plain map that a test can compare in one step. get throws on a value that
// is not a string, so a damaged slot that got this far would fail the test.
std::map<int64_t, std::string> filledSlots(const json& slotArray) {
    std::map<int64_t, std::string> out;
    for (const auto& [n, v] : slots::ordered(slotArray)) out[n] = v->get<std::string>();
    return out;
}

// The catalogue's records as the stage store's slots hold them: the empty ones left out.
std::map<int64_t, std::string> catalogueSlots() {
    std::map<int64_t, std::string> out;
    for (const auto& [n, text] : readCatalogue(CATALOGUETEXT)) {
        if (!text.empty()) out[n] = text;
    }
    return out;
}

// The game keeps the catalogue twice: in memory with every record, and as slots in the stage
// store, without the empty ones. The store also keeps the text it was filled from as "used", which
// tells a later start whether the catalogue has changed. Nothing was there to move, so "oldStages"
// is an empty object.
TEST_F(DataDir, AFirstRunFillsTheStageStoreFromTheCatalogue) {
    {
        GameRun run(dir);
        EXPECT_EQ(run.main().stages, readCatalogue(CATALOGUETEXT));
    }
    auto stages = store(STAGESTORE);
    EXPECT_EQ(stages->data["used"], CATALOGUETEXT);
    EXPECT_EQ(stages->data["oldStages"], json::object());
    EXPECT_EQ(filledSlots(stages->data["stages"]), catalogueSlots());
    // A new settings store starts at stage 1 with music and sound on.
    auto settings = store(SETTINGSSTORE);
    EXPECT_EQ(settings->data["progress"], 1);
    EXPECT_EQ(settings->data["music"], true);
    EXPECT_EQ(settings->data["sound"], true);
}

TEST_F(DataDir, ASecondRunKeepsTheSlotsAsTheFirstLeftThem) {
    {
        GameRun first(dir);
        json& stages = first.main().stageStore->data["stages"];
        slots::setText(stages, 7, "<stage>mine</stage>");
        slots::setText(stages, -2, "<stage>below zero</stage>");
        // The edits were made straight in the store's data, so they are written out here, and the
        // test stops if that fails, as the second run would have nothing to keep.
        ASSERT_TRUE(first.main().stageStore->flush());
    }
    std::string before = fileOf(STAGESTORE);
    {
        GameRun second(dir);
        // Numbered stages still play from the catalogue, not from the edited slot.
        EXPECT_EQ(second.main().stages, readCatalogue(CATALOGUETEXT));
    }
    // The file must be the same byte for byte: a start with an unchanged catalogue neither refills
    // the slots nor writes anything different.
    EXPECT_EQ(fileOf(STAGESTORE), before);
    auto stages = store(STAGESTORE);
    EXPECT_EQ(slots::text(stages->data["stages"], 7), "<stage>mine</stage>");
    EXPECT_EQ(slots::text(stages->data["stages"], -2), "<stage>below zero</stage>");
}

// Traces two changes of catalogue. Text a fills slots 1 and 2, then slot 1 is edited and -4 added.
// Text b differs from "used", so all three slots, edits included, move to oldStages, and the slots
// are filled anew with 2 and 5 alone.
TEST_F(DataDir, AChangedCatalogueMovesTheSlotsIntoOldStagesAndRefills) {
    const std::string a = "|1,<stage>a</stage>|2,<stage>b</stage>";
    const std::string b = "|2,<stage>B</stage>|5,<stage>E</stage>|6";
    const std::string c = "|3,<stage>C</stage>";
    {
        auto s = store(STAGESTORE);
        loadCatalogue(*s, a);
        slots::setText(s->data["stages"], 1, "<stage>edited</stage>");
        slots::setText(s->data["stages"], -4, "<stage>minus four</stage>");
        ASSERT_TRUE(s->flush());
    }
    {
        auto s = store(STAGESTORE);
        Catalogue memory = loadCatalogue(*s, b);
        // Record 6 has neither comma nor text. It is kept in memory with an empty text, while the
        // slots checked below have no filled 6.
        EXPECT_EQ(memory, (Catalogue{{2, "<stage>B</stage>"}, {5, "<stage>E</stage>"}, {6, ""}}));
    }
    auto s = store(STAGESTORE);
    EXPECT_EQ(s->data["used"], b);
    EXPECT_EQ(filledSlots(s->data["stages"]),
              (std::map<int64_t, std::string>{{2, "<stage>B</stage>"}, {5, "<stage>E</stage>"}}));
    EXPECT_EQ(filledSlots(s->data["oldStages"]),
              (std::map<int64_t, std::string>{
                  {-4, "<stage>minus four</stage>"}, {1, "<stage>edited</stage>"}, {2, "<stage>b</stage>"}}));
    // The next change replaces what oldStages held.
    loadCatalogue(*s, c);
    // The store before it is still open, so this one sees the change only because loadCatalogue
    // has already put it on disk.
    auto again = store(STAGESTORE);
    EXPECT_EQ(filledSlots(again->data["oldStages"]),
              (std::map<int64_t, std::string>{{2, "<stage>B</stage>"}, {5, "<stage>E</stage>"}}));
    EXPECT_EQ(filledSlots(again->data["stages"]), (std::map<int64_t, std::string>{{3, "<stage>C</stage>"}}));
}

// One file is valid JSON whose "stages" is of the wrong kind, the other is no JSON at all. Both
// must end with the slots of the built-in catalogue.
TEST_F(DataDir, AStoreWithoutStagesOrWithADamagedFileIsRefilled) {
    for (const char* bytes : {"{\"stages\": \"not slots\", \"used\": \"|1,x\"}", "{broken"}) {
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the game starts. The second round writes over the file the first one left.
        std::ofstream(dir / "vostrelHalvosEditorStage.json", std::ios::binary) << bytes;
        GameRun run(dir);
        EXPECT_EQ(filledSlots(run.main().stageStore->data["stages"]), catalogueSlots()) << bytes;
    }
}

// Each case damages a store in a way that still parses as JSON. The start must copy the file
// aside, repair the field and say so in one line, even in the fourth case, where "progress" is an
// array and "music" is null. In the last case user stage 4 is kept while 3 and 6, which hold no
// text under "xml", are dropped.
TEST_F(DataDir, AStoreWithFieldsOfTheWrongKindIsKeptAsideBeforeItIsRepaired) {
    // dump gives the catalogue as a quoted and escaped JSON string. With the current text in
    // "used" the store does not count as outdated, so its damaged "stages" becomes an empty object
    // and is not refilled, which shows the repair by itself.
    const std::string used = json(CATALOGUETEXT).dump();
    struct Case {
        const char* store;
        std::string bytes;  // the file as the player's disk holds it
        const char* field;  // as the repaired store holds it afterwards
        json repaired;
    } cases[] = {
        {SETTINGSSTORE, R"({"progress": "abc", "music": false, "sound": true})", "progress", 1},
        {SETTINGSSTORE, R"({"progress": 7, "music": "yes", "sound": false})", "music", true},
        {SETTINGSSTORE, R"({"progress": 7, "music": false, "sound": 0})", "sound", true},
        {SETTINGSSTORE, R"({"progress": [3], "music": null})", "progress", 1},
        {STAGESTORE, R"({"stages": [1, 2], "used": )" + used + "}", "stages", json::object()},
        {STAGESTORE, R"({"stages": {}, "used": 5})", "used", CATALOGUETEXT},
        {USERSTAGESTORE, R"({"stages": [1, 2]})", "stages", json::object()},
        {USERSTAGESTORE, R"({"stages": {"3": 5, "4": {"xml": "<stage/>"}, "6": {"xml": 1}}})", "stages",
         json{{"4", {{"xml", "<stage/>"}}}}},
    };
    for (const auto& c : cases) {
        const std::string name = c.store;
        // A case's bytes may hold the whole catalogue, so messages show just the first 60.
        const std::string what = name + " " + c.field + " " + c.bytes.substr(0, 60);
        std::ofstream(dir / (name + ".json"), std::ios::binary) << c.bytes;
        std::string said;
        {
            GameRun run(dir);
            // Taken before the run ends, so that it holds what the start alone had to say.
            said = run.debug.str();
        }
        // The file as it was, kept where damaged files are kept, and one line that says so.
        std::ifstream in(dir / (name + ".json.damaged"), std::ios::binary);
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both texts, catalogue and all,
        // when they differ.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.bytes) << what;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << what << ": " << said;
        EXPECT_NE(said.find(name + ".json.damaged"), std::string::npos) << what << ": " << said;
        EXPECT_NE(said.find(std::string("\"") + c.field + "\""), std::string::npos) << what << ": " << said;
        // The game went on with the field repaired, and the next start finds nothing wrong.
        EXPECT_EQ(store(c.store)->data[c.field], c.repaired) << what;
        {
            // A silent second start shows that the repair was written to disk and not just made in
            // memory.
            GameRun again(dir);
            EXPECT_EQ(again.debug.str(), "") << what;
        }
        // A second copy would mean that the repaired file was taken for a damaged one.
        EXPECT_FALSE(fs::exists(dir / (name + ".json.damaged-2"))) << what;
        // All cases share one directory, and several share a store, so the copy is removed to
        // leave its name free for the next case.
        fs::remove(dir / (name + ".json.damaged"));
    }
}

// The text comes back whole only if its records stand in ascending order, none is empty and none
// has a second comma, so this holds the catalogue to those rules as well as the export.
TEST_F(DataDir, TheExportOfAFreshlyRefreshedStoreIsTheCatalogueText) {
    GameRun run(dir);
    // Drops whatever the start wrote, so that the stream then holds the export's own output, the
    // text and a line end.
    run.debug.str("");
    EXPECT_EQ(run.main().exportAllStages(), CATALOGUETEXT);
    EXPECT_EQ(run.debug.str(), std::string(CATALOGUETEXT) + "\n");
}

// Counts of each kind of piece in one stage text, doors and keys by kind ("2334").
struct Pieces {
    int blocks = -1;  // -1: any number
    int tubes = 0;
    std::string doors = "";
    int lavas = 0, wires = 0, batts = 0, switches = 0, bouncies = 0, tazers = 0, enemies = 0;
    std::string keys = "";
};

// Builds the row that a stage text would have in expectedPieces. An unreadable text is a failure
// that does not stop the function, as a fatal assertion cannot be used where a value is returned.
Pieces countPieces(const std::string& text, bool countBlocks) {
    StageDescription d;
    std::string error;
    EXPECT_TRUE(readStageText(text, d, error)) << error;
    auto count = [](const auto& list) { return static_cast<int>(list.size()); };
    // Writes the kind of each door or key as a digit and sorts the digits, so the order in the
    // text does not matter: kinds 3, 2, 4, 3 give "2334". This needs kinds of a single digit.
    auto kinds = [](const auto& list, auto field) {
        std::string out;
        for (const auto& e : list) out += std::to_string(static_cast<int>(e.*field));
        std::sort(out.begin(), out.end());
        return out;
    };
    Pieces p;
    // When a row gives no number of blocks, both sides of the comparison carry -1 and so agree.
    p.blocks = countBlocks ? count(d.blocks) : -1;
    p.tubes = count(d.tubeBlocks);
    p.doors = kinds(d.doors, &StageDescription::Door::door);
    p.lavas = count(d.lavas);
    p.wires = count(d.wires);
    p.batts = count(d.batts);
    p.switches = count(d.switches);
    p.bouncies = count(d.bouncies);
    p.tazers = count(d.tazers);
    p.enemies = count(d.enemies);
    p.keys = kinds(d.keys, &StageDescription::Key::type);
    return p;
}

// Comparing these lines instead of the structs lets a failure show all the counts of both sides at
// once.
std::string describe(const Pieces& p) {
    std::ostringstream o;
    o << "blocks " << p.blocks << ", tubes " << p.tubes << ", doors '" << p.doors << "', lavas " << p.lavas
      << ", wires " << p.wires << ", batts " << p.batts << ", switches " << p.switches << ", bouncies "
      << p.bouncies << ", tazers " << p.tazers << ", enemies " << p.enemies << ", keys '" << p.keys << "'";
    return o.str();
}

// What each record holds besides its blocks and the gate.
const std::map<int64_t, Pieces>& expectedPieces() {
    // A text held by several records has its row under the lowest number, so 22, 24 to 66, 84 and
    // 999 have none. The named fields of a row must keep the order in which Pieces declares them,
    // or it does not compile.
    static const std::map<int64_t, Pieces> table = {
        {1, {.blocks = 32}},
        {2, {.tubes = 2}},
        {3, {}},
        {4, {.tubes = 2}},
        {5, {.tubes = 4}},
        {6, {.doors = "2", .keys = "2"}},
        {7, {.doors = "2334", .lavas = 2, .keys = "2334"}},
        {8, {.tubes = 2, .doors = "223", .lavas = 1, .keys = "223"}},
        {9, {.doors = "1", .lavas = 2, .wires = 14, .batts = 1}},
        {10, {.doors = "1", .lavas = 3, .wires = 16, .batts = 1}},
        {11, {.tubes = 4, .doors = "1", .wires = 35, .batts = 1, .switches = 1}},
        {12, {.tubes = 4, .doors = "1112", .wires = 22, .batts = 1, .switches = 2, .keys = "2"}},
        {13, {.lavas = 2, .bouncies = 1}},
        {14, {.tubes = 4, .doors = "2", .bouncies = 1, .keys = "2"}},
        {15, {.tubes = 4, .doors = "11", .wires = 62, .batts = 2, .bouncies = 1}},
        {16, {.tubes = 4, .doors = "112", .lavas = 1, .wires = 28, .batts = 2, .bouncies = 1, .keys = "2"}},
        {17, {.lavas = 3, .enemies = 1}},
        {18, {.tubes = 2, .doors = "1", .wires = 22, .switches = 1, .bouncies = 1, .tazers = 1, .enemies = 1}},
        {19, {.doors = "114", .lavas = 7, .wires = 14, .switches = 1, .bouncies = 10, .enemies = 1, .keys = "4"}},
        {20, {.doors = "11111111", .lavas = 3, .wires = 44, .switches = 4, .enemies = 8}},
        {21, {.blocks = 15, .tubes = 6, .lavas = 3}},
        {23, {.blocks = 74, .lavas = 3}},
        {69, {.blocks = 50, .doors = "12", .lavas = 3, .wires = 12, .switches = 1, .keys = "2"}},
    };
    return table;
}

TEST(BuiltInCatalogue, IsOneLineOfRecordsInAscendingOrder) {
    std::string_view text = CATALOGUETEXT;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos);
    ASSERT_TRUE(text.starts_with("|"));
    int64_t last = INT64_MIN;
    std::size_t at = 0;
    while (at < text.size()) {
        // A record runs from its bar to the next one. For the last record find gives npos, which
        // min turns into the end of the text, and the loop then stops.
        std::size_t next = std::min(text.find('|', at + 1), text.size());
        std::string_view record = text.substr(at, next - at);
        std::size_t comma = record.find(',');
        ASSERT_NE(comma, std::string_view::npos) << record.substr(0, 40);
        auto n = leadingInteger(record.substr(1, comma - 1));
        // Turning the number back into text must give the same characters, which rules out forms
        // the reader would accept, such as "07", " 7" or "7x".
        ASSERT_TRUE(n && std::to_string(*n) == record.substr(1, comma - 1)) << record.substr(0, 40);
        // Strictly greater, so a number given twice fails as well.
        EXPECT_GT(*n, last);
        last = *n;
        std::string_view stage = record.substr(comma + 1);
        EXPECT_TRUE(stage.starts_with("<stage>") && stage.ends_with("</stage>")) << "record " << *n;
        at = next;
    }
}

TEST(BuiltInCatalogue, HoldsThePlaceholdersAndTheCopiesItsTableGives) {
    Catalogue c = readCatalogue(CATALOGUETEXT);
    std::set<int64_t> numbers;
    // The numbers are noted before any c[n] below, because [] on a missing number would add an
    // empty record and make it look present.
    for (const auto& [n, text] : c) numbers.insert(n);
    for (int64_t n = 21; n <= 66; ++n) EXPECT_TRUE(numbers.count(n)) << n;
    EXPECT_TRUE(numbers.count(69));
    for (int64_t n : {0, 67, 68, 70, 83, 85, 998, 1000}) EXPECT_FALSE(numbers.count(n)) << n;
    EXPECT_EQ(c[22], c[21]);
    for (int64_t n = 24; n <= 66; ++n) EXPECT_EQ(c[n], c[23]) << n;
    EXPECT_NE(c[21], c[23]);
    EXPECT_NE(c[69], c[23]);
    // The copies stand and fall with their originals.
    EXPECT_EQ(numbers.count(84), numbers.count(7));
    EXPECT_EQ(numbers.count(999), numbers.count(1));
    if (c.count(7)) {
        EXPECT_EQ(c[84], c[7]);
    }
    if (c.count(1)) {
        EXPECT_EQ(c[999], c[1]);
    }
}

TEST(BuiltInCatalogue, EveryStageIsInTheWritersFormWithTheContentsOfItsTable) {
    Catalogue c = readCatalogue(CATALOGUETEXT);
    std::set<std::string> seen;
    for (const auto& [n, text] : c) {
        // Each text is checked once, under the first record that has it. This counts on records
        // coming in number order: 23 is met before its copies 24 to 66, and it is 23 that has the
        // row.
        if (!seen.insert(text).second) continue;
        // Writing the built stage gives its text back, less an empty "stickies" section.
        test::Stage built(text);
        std::string expected = text;
        // The writer leaves out an empty section, so the tag pair, 21 characters long, is taken
        // out of the expected text too.
        if (auto s = expected.find("<stickies></stickies>"); s != std::string::npos) expected.erase(s, 21);
        EXPECT_EQ(built.text(), expected) << "record " << n;
        auto want = expectedPieces().find(n);
        // Stops here when there is no row, as the next line reads through the iterator.
        ASSERT_NE(want, expectedPieces().end()) << "record " << n << " has no row of its own";
        EXPECT_EQ(describe(countPieces(text, want->second.blocks >= 0)), describe(want->second))
            << "record " << n;
    }
    // The twenty real stages are all different.
    for (int64_t a = 1; a <= 20; ++a) {
        for (int64_t b = a + 1; b <= 20; ++b) {
            // Two missing stages would both be made empty by [] and compare equal, so pairs that
            // are not both there are passed over.
            if (c.count(a) && c.count(b)) {
                EXPECT_NE(c[a], c[b]) << a << " and " << b;
            }
        }
    }
}

TEST(BuiltInCatalogue, HoldsAllTwentyRealStages) {
    Catalogue c = readCatalogue(CATALOGUETEXT);
    std::string missing;
    for (int64_t n = 1; n <= test::BUILTINSTAGES; ++n) {
        if (!c.count(n) || c[n].empty()) missing += " " + std::to_string(n);
    }
    // A gap is a skip only while a stage file is missing from data/ and HALVO_REQUIRE_STAGES is
    // not 1. Once all the files are there, a catalogue without one of the stages fails.
    if (!missing.empty() && !test::builtinStagesRequired()) {
        GTEST_SKIP() << "stages not made yet:" << missing;
    }
    EXPECT_EQ(missing, "") << "the catalogue lacks stages";
    std::set<int64_t> numbers;
    for (const auto& [n, text] : c) numbers.insert(n);
    // 20 real stages, the 46 records 21 to 66, and 69, 84 and 999 make 69.
    EXPECT_EQ(numbers.size(), 69u);
}

// A robot (or a monster) that falls out of the bottom of a stage comes round at y = -500. A solid
// piece of the top half reaching above y = -440 either catches it on the stage's top edge, where
// it wraps again at once and lands again for ever, or strands it above the view. Since the halves
// slide without end, any column can come to lie over an open bottom, so no piece may reach up
// there.
TEST(BuiltInCatalogue, NoSolidPieceReachesTheTopRowsWhereAFallComesRound) {
    Catalogue c = readCatalogue(CATALOGUETEXT);
    for (int64_t n = 1; n <= test::BUILTINSTAGES; ++n) {
        if (!c.count(n)) continue;
        StageDescription d;
        std::string error;
        ASSERT_TRUE(readStageText(c[n], d, error)) << n << ": " << error;
        // Generic because each section has an element type of its own; all it needs from them is x
        // and y in cells.
        auto check = [&](const char* section, const auto& list) {
            for (const auto& b : list) {
                // A cell is 40 units, so -11 is the y = -440 given above.
                EXPECT_GE(b.y, -11) << "stage " << n << " " << section << " at cell (" << b.x << ", " << b.y << ")";
            }
        };
        check("blocks", d.blocks);
        check("tubeblocks", d.tubeBlocks);
        check("doors", d.doors);
        check("lavas", d.lavas);
        check("switches", d.switches);
        check("bouncies", d.bouncies);
    }
}

// The first thing a new player may try: walk right off the first cliff. The fall comes round and
// the robot lands in view, instead of standing on the stage's top edge landing again every frame.
TEST(BuiltInCatalogue, WalkingOffTheFirstCliffLandsTheRobotInView) {
    Catalogue c = readCatalogue(CATALOGUETEXT);
    if (!c.count(1)) GTEST_SKIP() << "stage 1 not made yet";
    test::PlayingStage s(c[1]);
    // Right is held for 40 frames to leave the cliff, then let go, so that the 90 frames that
    // follow show the fall and where it ends.
    s.press(keycode::RIGHT);
    s.frames(40);
    s.release(keycode::RIGHT);
    int landings = 0;
    bool wasGrounded = false;
    for (int f = 0; f < 90; ++f) {
        s.frames(1);
        // Counts the changes from not grounded to grounded. Standing still adds none, while a
        // robot caught at the top edge would add one again and again. Two are allowed, since a
        // robot already on the ground in the first frame counts as one.
        if (s.robot().grounded && !wasGrounded) ++landings;
        wasGrounded = s.robot().grounded;
    }
    EXPECT_TRUE(s.robot().grounded);
    EXPECT_GE(s.robot().y, -440);
    EXPECT_LT(s.robot().y, 432);
    EXPECT_LE(landings, 2);
}

// Every built-in stage is a puzzle: holding Right alone never reaches the gate.
TEST(BuiltInCatalogue, NoStageIsWonByWalkingRight) {
    Catalogue c = readCatalogue(CATALOGUETEXT);
    for (int64_t n = 1; n <= test::BUILTINSTAGES; ++n) {
        if (!c.count(n)) continue;
        test::PlayingStage s(c[n]);
        s.press(keycode::RIGHT);
        // 1500 frames at 30 a second are 50 seconds of play. A win or a death ends the wait early,
        // and a death is as good an outcome here as running out of time.
        for (int f = 0; f < 1500 && !s->win && !s->dead; ++f) s.frames(1);
        EXPECT_FALSE(s->win) << "stage " << n;
    }
}

}  // namespace
}  // namespace halvo
