#pragma once
// The persistent local stores: named records of fields (arrays, texts, numbers, booleans and
// nested records), kept in memory and written on flush. Each store is one JSON file under
// the data directory, written atomically, so a crash leaves the old file or the new one.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvo {

class LocalStore {
public:
    // A store file is input from outside: anything larger or nested deeper is treated like
    // a damaged file. The stores the game writes stay far inside both.
    static constexpr std::uintmax_t MAXSTOREFILE = 64ull * 1024 * 1024;
    static constexpr int MAXSTOREDEPTH = 64;

    // Opens (reads) the store `name` under `dataDir`. A file that is not valid JSON is kept
    // aside under a new name and the store starts empty; that is said on `debug`. The
    // temporary files of this store's writes that never finished (the program killed in the
    // middle of one) are removed.
    // With an empty `dataDir` the store lives in memory only (headless runs, tests of the
    // shell). Returns null for a name that could reach outside the data directory.
    // `readOnly` touches no file: it leaves a damaged file where it is and makes every flush
    // fail, for tools that only look and for a second copy of the game on one directory.
    static std::unique_ptr<LocalStore> open(const std::string& dataDir, const std::string& name,
                                            std::ostream* debug = nullptr, bool readOnly = false);

    // A name is one plain file name: letters, digits, '_', '-' and '.', not starting with '.'.
    static bool validName(std::string_view name);

    // The fields, as one JSON object.
    nlohmann::json data = nlohmann::json::object();

    // Writes the store: temporary file, fsync, rename. Returns false on any failure (the
    // callers ignore it, as the game never reports a store failure to the player).
    bool flush();
    // Run after each flush that wrote a file; the browser copies its files to its persistent
    // storage then. None on the desktop.
    static inline void (*afterWrite)() = nullptr;

    // For a reader that found a field of the wrong kind and is about to repair it: keeps the
    // file as it was opened aside, as a damaged file is kept, and says so in one line on the
    // debug console with `reason`. A second call in one run only says its reason: the file
    // as it was is already kept. A store that only looks keeps nothing.
    void keepAsideAndSay(const std::string& reason);

    // Empty for a store that lives in memory only.
    const std::string& path() const { return path_; }

private:
    std::string name_;
    std::string path_;
    std::ostream* debug_ = nullptr;
    // False when the file could not be read or kept aside: writing would destroy it.
    bool writable_ = true;
    bool readOnly_ = false;
    // Where the file as it was opened has been kept, once it has been.
    std::string keptAs_;
    // What the file holds as far as this store knows, so that an unchanged store is not
    // written again (each write is an fsync).
    std::optional<std::string> written_;
};

// A slot array: slots addressed by any integer, 0 and negative ones included, kept in the
// store as a JSON object whose members are named by the slot number in decimal. An empty slot
// has no member.
namespace slots {

std::string key(int64_t slot);
// The slot a member name stands for; none unless it is the canonical decimal form.
std::optional<int64_t> number(std::string_view key);
// True for an object whose members are all named by slot numbers (the empty object too).
bool isSlotArray(const nlohmann::json& value);
// The filled slots in ascending order of number; members with other names are skipped.
std::vector<std::pair<int64_t, const nlohmann::json*>> ordered(const nlohmann::json& slotArray);
// The text in a slot; empty when the slot is empty or holds something else.
std::string text(const nlohmann::json& slotArray, int64_t slot);
// Sets a slot's text; an empty text empties the slot.
void setText(nlohmann::json& slotArray, int64_t slot, const std::string& text);
// The field `name` of a store as a slot array, made empty when absent or of another kind.
nlohmann::json& field(nlohmann::json& store, const char* name);

}  // namespace slots

// A store's fields as a user or a check reads them: one JSON object on one line, every slot
// array in ascending slot order without its empty slots.
std::string describeStore(const nlohmann::json& data);

}  // namespace halvo
