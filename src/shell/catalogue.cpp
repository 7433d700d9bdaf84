/*
 * Turns the catalogue's text form into a map and back, and brings the stage store's working copy
 * up to date from it at start-up. The load parses the text, compares it with the copy kept under
 * `used`, and refills `stages` only when the two differ. The helpers below check fields for the
 * wrong kind; their complaints have to be gathered and handed to the store before a repair
 * overwrites the bad value.
 */
#include "shell/catalogue.h"

#include "platform/local_store.h"
#include "world/leading_integer.h"

namespace halvo {

Catalogue readCatalogue(std::string_view text) {
    Catalogue out;
    std::size_t records = 0;
    std::size_t start = 0;
    // The empty piece before the first bar counts towards the limit too. "|1,ab,x|2" gives 1 ->
    // "ab" and 2 -> "".
    while (start <= text.size() && records < MAXCATALOGUERECORDS) {
        std::size_t bar = text.find('|', start);
        std::string_view piece = text.substr(start, bar == std::string_view::npos ? text.npos : bar - start);
        ++records;
        std::size_t comma = piece.find(',');
        // The empty piece before the first "|" has no number, like any piece of junk.
        if (auto n = leadingInteger(piece.substr(0, comma))) {
            std::string_view entry;
            if (comma != std::string_view::npos) {
                entry = piece.substr(comma + 1);
                entry = entry.substr(0, entry.find(','));
            }
            out[*n] = std::string(entry);
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

Catalogue loadCatalogue(LocalStore& store, std::string_view catalogueText) {
    auto& data = store.data;
    if (!data.is_object()) data = nlohmann::json::object();
    keepAsideIfWrong(store, {wrongKind(data, "stages", isSlots, "a set of slots"),
                             wrongKind(data, "used", isText, "a text")});
    // Comes after the check above, which must still see the bad value; from here on `stages` is an
    // object.
    if (!data.contains("stages") || !data["stages"].is_object()) data["stages"] = nlohmann::json::object();
    store.flush();

    Catalogue catalogue = readCatalogue(catalogueText);
    auto used = data.find("used");
    // The kind is tested before `get_ref`, which throws on a value that is not a string.
    if (used == data.end() || !used->is_string() || used->get_ref<const std::string&>() != catalogueText) {
        data["oldStages"] = data["stages"];
        // Built from nothing, so a slot the catalogue lacks survives only in `oldStages`, and
        // there only until the next refill.
        nlohmann::json stages = nlohmann::json::object();
        data["used"] = std::string(catalogueText);
        for (const auto& [n, text] : catalogue) slots::setText(stages, n, text);
        data["stages"] = std::move(stages);
        store.flush();
    }
    store.flush();
    return catalogue;
}

std::string exportStages(const nlohmann::json& data) {
    std::string out;
    if (!data.is_object() || !data.contains("stages")) return out;
    for (const auto& [n, value] : slots::ordered(data["stages"])) {
        if (!value->is_string()) continue;
        out += '|';
        out += slots::key(n);
        out += ',';
        out += value->get_ref<const std::string&>();
    }
    return out;
}

namespace {

// A value as a line may show it: long ones are cut.
constexpr std::size_t SHOWNVALUE = 40;

std::string shown(const nlohmann::json& value) {
    // With `replace`, bytes that are not valid UTF-8 are substituted; the default handler would
    // throw.
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > SHOWNVALUE) text = text.substr(0, SHOWNVALUE) + "...";
    return text;
}

}  // namespace

std::string wrongKind(const nlohmann::json& data, const char* field, FieldKind fits, const char* kind) {
    if (!data.is_object()) return {};
    auto it = data.find(field);
    if (it == data.end() || fits(*it)) return {};
    return "\"" + std::string(field) + "\" holds " + shown(*it) + ", not " + kind;
}

bool isNumber(const nlohmann::json& value) { return value.is_number(); }
bool isBoolean(const nlohmann::json& value) { return value.is_boolean(); }
bool isText(const nlohmann::json& value) { return value.is_string(); }
// Looks at the container alone: what each slot holds has to be checked separately.
bool isSlots(const nlohmann::json& value) { return value.is_object(); }

// Joins the complaints with "; ", so several wrong fields lead to one keeping aside with one
// reason.
bool keepAsideIfWrong(LocalStore& store, std::initializer_list<std::string> wrong) {
    std::string reason;
    for (const std::string& w : wrong) {
        if (w.empty()) continue;
        if (!reason.empty()) reason += "; ";
        reason += w;
    }
    if (reason.empty()) return false;
    store.keepAsideAndSay(reason);
    return true;
}

}  // namespace halvo
