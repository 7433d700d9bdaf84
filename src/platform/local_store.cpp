/*
 * Keeps a named JSON store in one file, or in memory alone when there is no data directory.
 * Opening reads and checks the file, and a damaged one is renamed aside so that its contents
 * survive the next write. Flushing serialises the data, compares it with the text last read or
 * written, and replaces the file through a synced temporary and a rename. `writable_` and
 * `written_` tie the two together: the first bars writing over a file that could not be read or
 * kept, the second skips writes that would change nothing. The slot helpers treat objects with
 * whole-number keys as sparse arrays.
 */
#include "platform/local_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace halvo {

namespace fs = std::filesystem;

namespace {

// Kept-aside names tried before giving up: name.json.damaged, name.json.damaged-2, ...
constexpr int MAXKEPTASIDE = 1000;

void say(std::ostream* debug, const std::string& line) {
    if (debug) *debug << line << '\n' << std::flush;
}

// Counts brackets outside strings. nlohmann parses without recursion but writes with it, so a
// file nested deeper than any store could be would overflow the stack at the next flush.
bool nestedTooDeep(std::string_view text, int limit) {
    // With a limit of 2, `[[[` stops at the third bracket. Kinds of bracket are not matched here,
    // since the parser rejects a mismatch afterwards.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Missing and unreadable are kept apart because open() lets a missing file be created by the next
// flush, but never writes over one it could not read.
enum class ReadResult { missing, read, tooLarge, unreadable };

ReadResult readFile(const fs::path& path, std::string& text, std::string& why) {
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return ReadResult::missing;
    if (ec || status.type() != fs::file_type::regular) {
        why = ec ? ec.message() : "not a regular file";
        return ReadResult::unreadable;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        why = ec.message();
        return ReadResult::unreadable;
    }
    // Checked before the text is allocated, so an oversized file costs no memory.
    if (size > LocalStore::MAXSTOREFILE) return ReadResult::tooLarge;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return ReadResult::unreadable;
    }
    text.assign(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since its size was taken; a torn read shows as bad JSON.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        why = "read error";
        return ReadResult::unreadable;
    }
    return ReadResult::read;
}

// Why a file's text is not a store, or empty when it is one (then `out` holds it).
std::string parseStore(const std::string& text, nlohmann::json& out) {
    // The depth is checked before parsing, and `out` is touched only on success, so a rejected
    // text leaves the store's data as it was.
    if (nestedTooDeep(text, LocalStore::MAXSTOREDEPTH)) {
        return "nested deeper than " + std::to_string(LocalStore::MAXSTOREDEPTH);
    }
    // With exceptions turned off, bad input comes back as a discarded value instead of a throw.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return "not valid JSON";
    if (!parsed.is_object()) return "not a JSON object";
    out = std::move(parsed);
    return {};
}

// Renames a damaged file to the first free kept-aside name; empty on failure.
std::string keepAside(const fs::path& path) {
    for (int i = 1; i <= MAXKEPTASIDE; ++i) {
        fs::path aside = path;
        aside += i == 1 ? ".damaged" : ".damaged-" + std::to_string(i);
        std::error_code ec;
        // A name that is taken, or whose state cannot be told, is passed over, so an earlier kept
        // file is not replaced. With `.damaged` taken, the next try is `.damaged-2`.
        if (fs::exists(aside, ec) || ec) continue;
        fs::rename(path, aside, ec);
        if (!ec) return aside.string();
        return {};
    }
    return {};
}

// A write goes through `<file>.tmp-XXXXXX`, the X's made by mkstemp from letters and digits.
constexpr std::string_view TEMPSUFFIX = ".tmp-";
constexpr std::size_t TEMPUNIQUE = 6;

bool isTempOf(const std::string& entry, const std::string& storeFile) {
    // For `a.json` the length must be 6 + 5 + 6 = 17, as in `a.json.tmp-Ab3xYz`. Testing it first
    // also guarantees that the last six characters exist for the check below.
    if (entry.size() != storeFile.size() + TEMPSUFFIX.size() + TEMPUNIQUE) return false;
    if (!entry.starts_with(storeFile) || entry.compare(storeFile.size(), TEMPSUFFIX.size(), TEMPSUFFIX) != 0) {
        return false;
    }
    return std::all_of(entry.end() - TEMPUNIQUE, entry.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes the temporary files that writes of this store left when they were cut short: a
// write that finishes renames its file away, so any that remain are dead. Only plain files
// of exactly the name a write makes go; the directory's other files are not this store's.
void removeStaleTemps(const fs::path& path, std::ostream* debug) {
    const std::string storeFile = path.filename().string();
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        // Kept separate from `ec`, which ends the loop: an entry that cannot be examined or
        // removed does not stop the sweep. Symlinks need their own test because is_regular_file
        // follows them.
        std::error_code typeError;
        if (!isTempOf(it->path().filename().string(), storeFile) || !it->is_regular_file(typeError) ||
            it->is_symlink(typeError)) {
            continue;
        }
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    if (removed > 0) {
        say(debug, "store " + path.string() + ": removed " + std::to_string(removed) +
                       " temporary file(s) of writes that were cut short");
    }
}

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write() may take only part of the text, so the loop advances by what was taken; a call
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable: the directory entry lives in the directory's own data.
void syncDirectory(const fs::path& dir) {
    // Best effort: by now the rename has succeeded, so a failure here is not reported and flush()
    // still counts the store as written.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// The name becomes part of a file name, so with no slash and no leading dot it cannot lead out of
// the data directory. 200 characters plus `.json` and the longest suffix added here,
// `.damaged-1000`, make 218, within the usual limit of 255.
bool LocalStore::validName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

std::unique_ptr<LocalStore> LocalStore::open(const std::string& dataDir, const std::string& name,
                                             std::ostream* debug, bool readOnly) {
    if (!validName(name)) {
        say(debug, "store '" + name + "': not a valid store name");
        return nullptr;
    }
    auto store = std::make_unique<LocalStore>();
    store->name_ = name;
    store->debug_ = debug;
    store->writable_ = !readOnly;
    store->readOnly_ = readOnly;
    // Without a directory `path_` stays empty, which flush() and keepAsideAndSay() take to mean a
    // store held in memory only.
    if (dataDir.empty()) return store;
    fs::path path = fs::path(dataDir) / (name + ".json");
    store->path_ = path.string();
    // A read-only open changes nothing on disk, so it neither sweeps temporaries nor, further
    // down, moves a damaged file.
    if (!readOnly) removeStaleTemps(path, debug);

    std::string text, why;
    switch (readFile(path, text, why)) {
    case ReadResult::missing:
        return store;
    case ReadResult::unreadable:
        say(debug, "store " + store->path_ + ": cannot read it (" + why + "); its changes will not be saved");
        store->writable_ = false;
        return store;
    case ReadResult::tooLarge:
        why = "larger than " + std::to_string(MAXSTOREFILE) + " bytes";
        break;
    case ReadResult::read:
        why = parseStore(text, store->data);
        if (why.empty()) {
            // Remembers the file's exact bytes, so flushing unchanged data writes nothing. A file
            // laid out differently from dump()'s compact form is rewritten at the first flush.
            store->written_ = std::move(text);
            return store;
        }
        break;
    }
    if (readOnly) {
        say(debug, "store " + store->path_ + ": " + why + "; read as empty");
        return store;
    }
    std::string aside = keepAside(path);
    if (aside.empty()) {
        say(debug, "store " + store->path_ + ": " + why + " and cannot be kept aside; starting empty, changes will not be saved");
        // The damaged file is still in its place, and a flush would destroy it, so writing is
        // turned off.
        store->writable_ = false;
    } else {
        say(debug, "store " + store->path_ + ": " + why + "; kept as " + aside + ", starting empty");
    }
    return store;
}

// For a store that was read but whose contents need repair: moves the file aside once, before a
// flush can replace it, and reports what became of it. The order of the tests matters, as each
// early return rules out a case where there is no file to move or it must stay put.
void LocalStore::keepAsideAndSay(const std::string& reason) {
    const std::string what = "store " + (path_.empty() ? name_ : path_) + ": " + reason;
    if (path_.empty()) {
        say(debug_, what + "; going on with it repaired");
        return;
    }
    if (readOnly_) {
        say(debug_, what + "; the file is left as it is");
        return;
    }
    // A later complaint must not move the file again: what is there now may be the repaired store,
    // and the original already has its kept name.
    if (!keptAs_.empty()) {
        say(debug_, what + "; the file as it was is kept as " + keptAs_);
        return;
    }
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        say(debug_, what + "; going on with it repaired");
        return;
    }
    keptAs_ = keepAside(path_);
    if (keptAs_.empty()) {
        say(debug_, what + " and the file cannot be kept aside; changes will not be saved");
        writable_ = false;
        return;
    }
    say(debug_, what + "; kept as " + keptAs_ + ", going on with it repaired");
    // The file is gone from its place: the next flush writes whatever the store holds.
    written_.reset();
}

// Returns true when the data is saved or already matches what was last read or written, and false
// when writing is barred or fails.
bool LocalStore::flush() {
    if (!writable_) return false;
    if (!data.is_object()) {
        say(debug_, "store " + path_ + ": its data is not an object; not written");
        return false;
    }
    // Texts that are not UTF-8 (pasted ones, say) are written with replacement characters
    // rather than failing the whole store.
    std::string text = data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (written_ && *written_ == text) return true;
    if (path_.empty()) {
        written_ = std::move(text);
        return true;
    }
    fs::path path(path_);
    fs::path dir = path.parent_path();
    std::error_code ec;
    // An error here is not looked at, because mkstemp then fails in the absent directory and
    // reports it.
    fs::create_directories(dir, ec);

    // Placed beside the store file because rename() replaces in one step only within a file
    // system. mkstemp fills in the X's in place, so `temp` then holds the real name.
    std::string temp = path_ + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        say(debug_, "store " + path_ + ": cannot write (" + std::strerror(errno) + ")");
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the store's name on
    // an incomplete file.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write; the other order would leak
    // the descriptor.
    ok = ::close(fd) == 0 && ok;
    // The rename replaces the old file in one step: a reader or a crash sees one or the other.
    ok = ok && ::rename(temp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        say(debug_, "store " + path_ + ": cannot write (" + std::strerror(errno) + ")");
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(dir);
    // Set only after success, so a failed flush is tried again in full next time. `afterWrite`
    // likewise runs only when a file was replaced, not for unchanged or in-memory stores.
    written_ = std::move(text);
    if (afterWrite) afterWrite();
    return true;
}

namespace slots {

std::string key(int64_t slot) { return std::to_string(slot); }

// Accepts only the spelling key() would produce, so two different keys never stand for one slot:
// `007` parses as 7, but key(7) is `7`, and it is refused. Negative numbers such as `-3` pass.
std::optional<int64_t> number(std::string_view k) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), n);
    if (ec != std::errc() || end != k.data() + k.size() || key(n) != k) return std::nullopt;
    return n;
}

// An empty object counts as a slot array, since no key speaks against it.
bool isSlotArray(const nlohmann::json& value) {
    if (!value.is_object()) return false;
    for (const auto& [k, v] : value.items()) {
        if (!number(k)) return false;
    }
    return true;
}

// The pointers lead into `slotArray` and hold only while its entries stay in place. Keys that are
// not slot numbers are left out, as are null and empty-string values, which count as empty slots.
std::vector<std::pair<int64_t, const nlohmann::json*>> ordered(const nlohmann::json& slotArray) {
    std::vector<std::pair<int64_t, const nlohmann::json*>> out;
    if (!slotArray.is_object()) return out;
    for (const auto& [k, v] : slotArray.items()) {
        auto n = number(k);
        bool empty = v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty());
        if (n && !empty) out.emplace_back(*n, &v);
    }
    // The object iterates its keys as text, with `10` before `2`, so the numbers have to be
    // sorted.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::string text(const nlohmann::json& slotArray, int64_t slot) {
    if (!slotArray.is_object()) return {};
    auto it = slotArray.find(key(slot));
    if (it == slotArray.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// An empty text removes the slot, so it reads back through text() just as a slot never set. A
// value that is not an object is discarded and replaced first.
void setText(nlohmann::json& slotArray, int64_t slot, const std::string& t) {
    if (!slotArray.is_object()) slotArray = nlohmann::json::object();
    if (t.empty()) slotArray.erase(key(slot));
    else slotArray[key(slot)] = t;
}

// Returns a reference into `store` that is always an object: a missing field is created, and one
// of another type is overwritten with an empty object.
nlohmann::json& field(nlohmann::json& store, const char* name) {
    if (!store.is_object()) store = nlohmann::json::object();
    nlohmann::json& f = store[name];
    if (!f.is_object()) f = nlohmann::json::object();
    return f;
}

}  // namespace slots

namespace {

// Copies into ordered_json, which keeps insertion order, so slots come out by number and empty
// ones vanish: `{"10":"b","2":"a","3":""}` becomes `{"2":"a","10":"b"}`.
nlohmann::ordered_json described(const nlohmann::json& value) {
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& v : value) out.push_back(described(v));
        return out;
    }
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        if (slots::isSlotArray(value)) {
            for (const auto& [n, v] : slots::ordered(value)) out[slots::key(n)] = described(*v);
        } else {
            for (const auto& [k, v] : value.items()) out[k] = described(v);
        }
        return out;
    }
    return value;
}

}  // namespace

// Stores that differ only in empty slots give the same text, which flush()'s own output does not
// promise.
std::string describeStore(const nlohmann::json& data) {
    return described(data).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace halvo
