#pragma once
// The built-in stage catalogue: its text form (records "|number,stage text", one after another
// in ascending order), the start-up load that keeps the stage store's working copy of it up to
// date, and the export of the stored stages back into that form.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace halvo {

class LocalStore;

// The catalogue text carried in the program, made at build time from the stage files of data/.
extern const char* const CATALOGUETEXT;

// The three local stores, by name.
inline constexpr const char* STAGESTORE = "vostrelHalvosEditorStage";
inline constexpr const char* SETTINGSSTORE = "vostrelHalvos";
inline constexpr const char* USERSTAGESTORE = "vosTrelHalvoUserStageEditor2";
// The stages this user published: id -> {token, name, date}.
inline constexpr const char* PUBLISHEDSTORE = "halvoPublished";

// A damaged or hostile text can make no more entries than this; the rest is not read.
constexpr std::size_t MAXCATALOGUERECORDS = 100'000;

// Stage texts by stage number. An entry may be empty: a record without a comma.
using Catalogue = std::map<int64_t, std::string>;

// Reads the catalogue form. Pieces between "|" whose first field does not read as a number are
// skipped; a record's text ends at its second comma; a later record replaces an earlier one.
Catalogue readCatalogue(std::string_view text);

// The start-up load: makes sure the stage store has its `stages`, refills them from the
// catalogue text when that is not the text they were last filled from (keeping the slots as
// they were in `oldStages`), flushes, and returns the in-memory catalogue.
Catalogue loadCatalogue(LocalStore& stageStore, std::string_view catalogueText);

// Every filled slot of the stage store's `stages`, in ascending slot order, in the catalogue
// form. A freshly refreshed store gives back the catalogue text exactly.
std::string exportStages(const nlohmann::json& stageStore);

// For the readers of the stores, which repair a field of the wrong kind as if it were absent:
// what is wrong with `field` of a store's data (`"music" holds "yes", not true or false`), or
// nothing when it is absent or `fits`.
using FieldKind = bool (*)(const nlohmann::json&);
std::string wrongKind(const nlohmann::json& data, const char* field, FieldKind fits, const char* kind);
bool isNumber(const nlohmann::json& value);
bool isBoolean(const nlohmann::json& value);
bool isText(const nlohmann::json& value);
bool isSlots(const nlohmann::json& value);

// Keeps the store's file aside, saying why, when any of `wrong` is not empty: a repair then
// loses nothing without a word. Returns whether it did.
bool keepAsideIfWrong(LocalStore& store, std::initializer_list<std::string> wrong);

}  // namespace halvo
