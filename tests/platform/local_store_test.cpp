/*
 * Checks that a store kept as one JSON file survives reopening, killed writers, damaged files and
 * read-only use. Tests built on the fixture get a directory of their own, change a store's `data`,
 * call `flush`, and then judge the result by opening the store again or by looking at the files
 * themselves. What the stores report goes to a shared text stream, which several tests search for
 * the reason given. The slot helpers, which treat an object with whole numbers as member names
 * like a sparse array, are tested along the way, and the last test checks the text form of a whole
 * store.
 */
#include "platform/local_store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace halvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh directory under the system's temporary one, removed afterwards.
struct StoreDir : ::testing::Test {
    fs::path dir;
    // The stores opened through `open` all write here, so a test that wants the words of one step
    // alone must clear it first.
    std::ostringstream debug;

    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "halvo_store_test_XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // `templ` holds the real name only after the call.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path file(const std::string& name) const { return dir / name; }
    void write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so the file is closed, and its bytes handed over, by the end
        // of this statement. An existing file is replaced.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // A file that cannot be opened reads as an empty string, so a missing file shows up as a
        // mismatch, not as an error.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::unique_ptr<LocalStore> open(const std::string& name = "vostrelHalvos", bool readOnly = false) {
        return LocalStore::open(dir.string(), name, &debug, readOnly);
    }
};

TEST_F(StoreDir, AFlushedStoreReadsBackWithSlotsOfAnyNumber) {
    auto store = open("vostrelHalvosEditorStage");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), file("vostrelHalvosEditorStage.json").string());
    EXPECT_TRUE(store->data.empty());
    // `stages` refers to the member inside `store->data`, so the calls below change the store
    // itself.
    json& stages = slots::field(store->data, "stages");
    slots::setText(stages, 7, "<stage>seven</stage>");
    slots::setText(stages, 0, "zero");
    slots::setText(stages, -3, "minus three \xe2\x9c\x93");
    slots::setText(stages, 12, "twelve");
    slots::setText(stages, 12, "");  // emptied again
    store->data["progress"] = 4;
    store->data["music"] = false;
    ASSERT_TRUE(store->flush());

    // The first store is still open here; the second gets its data from the file alone.
    auto again = open("vostrelHalvosEditorStage");
    EXPECT_EQ(again->data, store->data);
    std::vector<int64_t> filled;
    for (const auto& [n, v] : slots::ordered(again->data["stages"])) filled.push_back(n);
    // The order is by number, with negative slots first, not the order in which they were set.
    EXPECT_EQ(filled, (std::vector<int64_t>{-3, 0, 7}));
    EXPECT_EQ(slots::text(again->data["stages"], -3), "minus three \xe2\x9c\x93");
    EXPECT_EQ(slots::text(again->data["stages"], 12), "");
    // Four slots were set, but giving slot 12 an empty text took its member out, so three are
    // stored.
    EXPECT_EQ(again->data["stages"].size(), 3u);
    // Only the store's own file is left behind: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(StoreDir, SlotMembersWithOtherNamesAreNotSlots) {
    // "007" and "-0" read as numbers but are not how 7 and 0 are written, so they do not count.
    // "9" and "2" are proper slot names, but an empty text or null is not a filled slot.
    json a = json::parse(R"({"5": "x", "007": "y", "-0": "z", "abc": "w", "9": "", "2": null, "1": "one"})");
    std::vector<int64_t> filled;
    for (const auto& [n, v] : slots::ordered(a)) filled.push_back(n);
    EXPECT_EQ(filled, (std::vector<int64_t>{1, 5}));
    // One member with another name is enough to make the whole object an ordinary one.
    EXPECT_FALSE(slots::isSlotArray(a));
    EXPECT_TRUE(slots::isSlotArray(json::parse(R"({"-2": "x", "0": "y"})")));
    // A value that is not a text reads as an empty slot; the number is not turned into "42".
    EXPECT_EQ(slots::text(json::parse(R"({"3": 42})"), 3), "");
}

TEST_F(StoreDir, AReaderAndAKillAtAnyMomentFindTheOldFileOrTheNew) {
    // Two versions large enough that a write takes a while, so reads and kills land in it.
    std::string a(1024 * 1024, 'a'), b(512 * 1024, 'b');
    auto first = open();
    first->data["text"] = a;
    ASSERT_TRUE(first->flush());
    // The two versions differ in length by half a megabyte, so the size alone tells which one is
    // on disk.
    std::string fileA = read("vostrelHalvos.json");
    first->data["text"] = b;
    ASSERT_TRUE(first->flush());
    std::string fileB = read("vostrelHalvos.json");

    for (int round = 0; round < 4; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens a store of its own and loops for good, so it never returns into the
            // test framework; only the kill ends it.
            auto store = LocalStore::open(dir.string(), "vostrelHalvos");
            for (int i = 0;; ++i) {
                store->data["text"] = i % 2 ? a : b;
                store->flush();
            }
        }
        // Whoever looks while the other writes sees one whole version. Its size is what can be
        // watched fast enough to catch a write in progress. The kill comes at a different point
        // of a write in each round.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int torn = 0, changes = 0;
        std::uintmax_t last = fileB.size();
        std::chrono::steady_clock::time_point killAt = giveUp;
        // `killAt` starts out equal to `giveUp`, so a writer that never gets going still ends the
        // watch after 5 seconds.
        while (std::chrono::steady_clock::now() < std::min(giveUp, killAt)) {
            std::error_code ec;
            auto size = fs::file_size(file("vostrelHalvos.json"), ec);
            // A missing file counts as torn too: the new version must take the old one's place
            // without a gap.
            if (ec || (size != fileA.size() && size != fileB.size())) ++torn;
            if (size != last && ++changes == 2) {
                // The second change of size sets the time once. Rounds 0 to 3 wait 0, 997, 1994
                // and 2991 microseconds, which spreads the kills over the write.
                killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(round * 997 % 6000);
            }
            last = size;
        }
        ::kill(child, SIGKILL);
        // The kill takes effect at some later moment, so the child must be waited for before the
        // file is read; otherwise it could still be replacing it.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(torn, 0) << "round " << round << ": torn files seen while writing";
        EXPECT_GE(changes, 2) << "round " << round << ": the writer did not get going";
        std::string now = read("vostrelHalvos.json");
        // The contents are compared outside the macro, so a failure prints the size and not a
        // megabyte of text.
        ASSERT_TRUE(now == fileA || now == fileB) << "round " << round << ": a torn file of " << now.size() << " bytes";
    }
    // And the game reads it as a whole store, and clears away the killed writes' temporary
    // files.
    auto after = open();
    EXPECT_TRUE(after->data["text"] == a || after->data["text"] == b);
    // The word "kept" would mean that the file was judged damaged and set aside.
    EXPECT_EQ(debug.str().find("kept"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(StoreDir, TheTemporaryFilesOfInterruptedWritesAreRemovedAtOpenAndNothingElse) {
    const char* removed[] = {"vostrelHalvos.json.tmp-a1B2c3", "vostrelHalvos.json.tmp-XXXXXX"};
    const char* kept[] = {
        "vostrelHalvos.json",
        "vostrelHalvosEditorStage.json.tmp-a1B2c3",  // another store's
        "vostrelHalvos.json.tmp-abc",                // not a name the writer makes
        "vostrelHalvos.json.tmp-a1B2c3d",
        "vostrelHalvos.json.tmp-a1B2c3.json",
        "vostrelHalvos.json.tmp-a1B2-3",
        "xvostrelHalvos.json.tmp-a1B2c3",
        "vostrelHalvos.tmp-a1B2c3",
        "vostrelHalvos.json.damaged",
        "notes.txt",
    };
    // These hold 9 in a text cut short and the others hold 2, so a progress of 2 also shows that
    // no temporary file was taken for the store.
    for (const char* name : removed) write(name, "{\"progress\": 9");
    for (const char* name : kept) write(name, "{\"progress\": 2}");
    // This name and the link's both end in six letters or digits as a writer's would, so only
    // their kind, not being plain files, can save them.
    fs::create_directory(file("vostrelHalvos.json.tmp-d1r123"));
    fs::create_symlink(file("notes.txt"), file("vostrelHalvos.json.tmp-l1nk12"));

    // Only a store that writes clears them: one that only looks may sit beside a writer.
    EXPECT_EQ(open("vostrelHalvos", true)->data["progress"], 2);
    for (const char* name : removed) EXPECT_TRUE(fs::exists(file(name))) << name;

    auto store = open();
    EXPECT_EQ(store->data["progress"], 2);
    for (const char* name : removed) EXPECT_FALSE(fs::exists(file(name))) << name;
    // This covers notes.txt as well, so the file behind the link is untouched too.
    for (const char* name : kept) EXPECT_EQ(read(name), "{\"progress\": 2}") << name;
    EXPECT_TRUE(fs::is_directory(file("vostrelHalvos.json.tmp-d1r123")));
    EXPECT_TRUE(fs::is_symlink(file("vostrelHalvos.json.tmp-l1nk12")));
}

TEST_F(StoreDir, AFileThatIsNotAStoreIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", R"({"progress": 3, "music": tr)"},
        {"empty", ""},
        {"not an object", "[1, 2, 3]"},
        {"a bare text", "\"vostrel\""},
        {"not UTF-8", "{\"stages\": {\"1\": \"\xff\xfe\"}}"},
        {"nested too deep", std::string(100000, '[') + std::string(100000, ']')},
        {"trailing junk", "{} {}"},
    };
    for (const auto& c : cases) {
        write("vostrelHalvos.json", c.bytes);
        // Without this the words of an earlier case would satisfy the search below.
        debug.str("");
        auto store = open();
        ASSERT_NE(store, nullptr) << c.what;
        // The data must be an empty object, not null, so that callers can add members as in a new
        // store.
        EXPECT_TRUE(store->data.is_object() && store->data.empty()) << c.what;
        EXPECT_NE(debug.str().find("vostrelHalvos.json.damaged"), std::string::npos) << c.what << ": " << debug.str();
        EXPECT_FALSE(fs::exists(file("vostrelHalvos.json"))) << c.what;
        // The game goes on: the store saves again.
        store->data["progress"] = 1;
        EXPECT_TRUE(store->flush()) << c.what;
        EXPECT_EQ(open()->data["progress"], 1) << c.what;
    }
    // Each damaged file is kept under a name of its own, with its bytes untouched.
    EXPECT_EQ(read("vostrelHalvos.json.damaged"), cases[0].bytes);
    // The first file takes the plain name and later ones count from 2, so case index 1 is at -2
    // and index 6 at -7.
    EXPECT_EQ(read("vostrelHalvos.json.damaged-2"), cases[1].bytes);
    EXPECT_EQ(read("vostrelHalvos.json.damaged-7"), cases[6].bytes);
}

TEST_F(StoreDir, AReaderThatFindsAFieldOfTheWrongKindHasTheFileKeptAsideOnce) {
    // As the store writes it, so that a flush could take it for what is on disk already.
    const std::string bytes = "{\"music\":\"yes\",\"progress\":3}\n";
    // This takes the first free name, so the next file kept must go to -2 and leave this one
    // alone.
    write("vostrelHalvos.json.damaged", "an older one");
    write("vostrelHalvos.json", bytes);

    // One that only looks says it and leaves the file be.
    open("vostrelHalvos", true)->keepAsideAndSay("\"music\" holds \"yes\"");
    EXPECT_EQ(read("vostrelHalvos.json"), bytes);

    auto store = open();
    store->keepAsideAndSay("\"music\" holds \"yes\"");
    EXPECT_EQ(read("vostrelHalvos.json.damaged-2"), bytes);
    EXPECT_EQ(read("vostrelHalvos.json.damaged"), "an older one");
    // Even left as it was, the store is written again: its file is no longer there.
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(open()->data, json::parse(bytes));
    // The file as it was is kept already: a later reason is only said.
    store->keepAsideAndSay("\"sound\" holds 0");
    EXPECT_FALSE(fs::exists(file("vostrelHalvos.json.damaged-3")));
    EXPECT_TRUE(fs::exists(file("vostrelHalvos.json")));

    std::istringstream lines(debug.str());
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) said.push_back(line);
    // One line for each of the three calls; opening the stores and flushing add none.
    ASSERT_EQ(said.size(), 3u) << debug.str();
    EXPECT_NE(said[0].find("\"music\" holds \"yes\"; the file is left as it is"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("kept as " + file("vostrelHalvos.json.damaged-2").string()), std::string::npos) << said[1];
    EXPECT_NE(said[2].find("\"sound\" holds 0"), std::string::npos) << said[2];
    // The later reason still names the copy made earlier, so the reader of the message can find
    // it.
    EXPECT_NE(said[2].find("damaged-2"), std::string::npos) << said[2];
}

TEST_F(StoreDir, LookingOnlyLeavesADamagedFileWhereItIs) {
    write("vostrelHalvos.json", "{oops");
    auto store = open("vostrelHalvos", true);
    EXPECT_TRUE(store->data.empty());
    // A store opened only to look refuses to save, and says so by returning false.
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(read("vostrelHalvos.json"), "{oops");
    EXPECT_FALSE(fs::exists(file("vostrelHalvos.json.damaged")));
}

TEST_F(StoreDir, AStoreFileThatCannotBeReadIsNeverOverwritten) {
    // A directory in the file's place makes reading fail, which is different from reading bytes
    // that make no sense: nothing is moved aside, and saving is refused.
    fs::create_directory(file("vostrelHalvos.json"));
    auto store = open();
    EXPECT_TRUE(store->data.empty());
    store->data["progress"] = 2;
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(fs::is_directory(file("vostrelHalvos.json")));
    EXPECT_NE(debug.str().find("cannot read"), std::string::npos);
}

TEST_F(StoreDir, NamesThatCouldReachOutsideTheDataDirectoryAreRefused) {
    for (const char* name : {"", "..", "../vostrelHalvos", "a/b", "a\\b", "/etc/passwd", ".hidden", "tab\tname"}) {
        EXPECT_EQ(open(name), nullptr) << name;
    }
    // The length is given because a plain literal would end at the zero byte and leave "a", an
    // ordinary name.
    EXPECT_EQ(LocalStore::open(dir.string(), std::string("a\0b", 3)), nullptr);
    // Refusal comes before anything is created, so the directory is still empty.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 0);
    EXPECT_NE(open("vosTrelHalvoUserStageEditor2"), nullptr);
}

TEST_F(StoreDir, AStoreWithoutADataDirectoryLivesInMemory) {
    auto store = LocalStore::open("", "vostrelHalvos");
    ASSERT_NE(store, nullptr);
    store->data["progress"] = 3;
    // With no file to write, a flush still counts as a success, so callers need no special case.
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(store->path().empty());
}

TEST_F(StoreDir, TextsThatAreNotUtf8AreStillSaved) {
    auto store = open("vostrelHalvosEditorStage");
    slots::setText(slots::field(store->data, "stages"), 5, "pasted \xff text");
    ASSERT_TRUE(store->flush());
    auto again = open("vostrelHalvosEditorStage");
    // The stray byte comes back as U+FFFD, the replacement character, three bytes in UTF-8; the
    // text around it is kept.
    EXPECT_EQ(slots::text(again->data["stages"], 5), "pasted \xef\xbf\xbd text");
}

TEST_F(StoreDir, AnUnchangedStoreIsNotWrittenAgain) {
    auto store = open();
    store->data["progress"] = 1;
    ASSERT_TRUE(store->flush());
    // Swapping the file for a marker shows whether the next flush writes.
    write("vostrelHalvos.json", "marker");
    // Success here means that nothing needed saving; the flush compares with what it last wrote
    // and does not look at the file.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(read("vostrelHalvos.json"), "marker");
    store->data["progress"] = 2;
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(open()->data["progress"], 2);
}

TEST(DescribeStore, SlotArraysComeInSlotOrderWithoutTheirEmptySlots) {
    json data = json::parse(R"({
        "used": "|1,a",
        "stages": {"10": "ten", "-1": "minus one", "2": "two", "0": "", "3": null},
        "stagesBackup": [{"9": "nine", "-5": "minus five"}, {}],
        "userStages": {"7": {"xml": "<stage/>"}},
        "progress": 4,
        "record": {"b": 1, "a": 2}
    })");
    // Slots are ordered by number, so "2" comes before "10", while other members are ordered by
    // name. Slots inside a list are ordered too, and a list keeps its empty objects so that
    // positions do not shift.
    EXPECT_EQ(describeStore(data),
              R"({"progress":4,"record":{"a":2,"b":1},)"
              R"("stages":{"-1":"minus one","2":"two","10":"ten"},)"
              R"("stagesBackup":[{"-5":"minus five","9":"nine"},{}],)"
              R"("used":"|1,a","userStages":{"7":{"xml":"<stage/>"}}})");
}

}  // namespace
}  // namespace halvo
