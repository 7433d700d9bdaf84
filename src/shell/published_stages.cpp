// The shell's side of the published stages: fetching one and starting it, publishing a stage
// the editor made with the keys that win it, and taking one down with the token kept for it.

#include <nlohmann/json.hpp>

#include <chrono>

#include "platform/local_store.h"
#include "platform/platform.h"
#include "audio/sound_control.h"
#include "shell/halvos_main.h"
#include "shell/publish_panel.h"
#include "shell/stage_select.h"
#include "world/leading_integer.h"
#include "world/stage_text.h"

namespace halvo {

namespace {

constexpr const char* STAGEPATH = "halvo/php/getpublishedstage.php";
constexpr const char* PUBLISHPATH = "halvo/php/publishstage.php";
constexpr const char* REMOVEPATH = "halvo/php/removestage.php";
constexpr char NOANSWER[] = "no answer from the stage server";
constexpr char UNREADABLE[] = "the stage could not be read";
// Where the publish panel stands on the canvas: over the stage, clear of the palette.
constexpr Point PUBLISHPANELAT{512, 300};

// The server's one sentence from a JSON refusal, or what the status says.
std::string refusalOf(const HttpReply& reply) {
    if (!reply.answered()) return NOANSWER;
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which is no
    // object, so an HTML error page with status 500 ends as "the stage server answered 500".
    auto j = nlohmann::json::parse(reply.body, nullptr, false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
    return "the stage server answered " + std::to_string(reply.status);
}

}  // namespace

// The returned callback holds its own share of the `alive_` flag, so the flag can still be read
// after the shell is destroyed. It is tested before the handler runs, because the handlers wrapped
// here capture a bare `this`.
HttpClient::Done HalvosMain::whileAlive(HttpClient::Done handler) const {
    return [alive = alive_, handler = std::move(handler)](const HttpReply& r) {
        if (*alive) handler(r);
    };
}

// The key and the name are set before the request goes out, since `loadedPublished` builds the
// engine under `publishedStageID`: id "42" gives the key "published_42". The name stays empty when
// the list has no row with that id.
void HalvosMain::loadPublishedStage(const std::string& id) {
    publishedStageID = "published_" + id;
    publishedName_.clear();
    for (const auto& row : stageSelect->userStagesScreen->listItems) {
        if (row.id == id) publishedName_ = row.name;
    }
    platform.http->get(httpAddress(stageServer, STAGEPATH, {{"id", id}}), whileAlive([this, id](const HttpReply& r) {
        if (!r.ok()) {
            platform.log("published stage " + id + ": " + (r.error.empty() ? "status " + std::to_string(r.status) : r.error));
            // The log gets the exact cause, the player one of two sentences: a 404 is an answer
            // and reads as an unreadable stage, while a lost connection reads as no answer.
            stageSelect->userStagesScreen->say(r.answered() ? UNREADABLE : NOANSWER);
            return;
        }
        loadedPublished(r.body);
    }));
}

// Every backslash is dropped before parsing, so a reply holding `a=\"1\"` is read as `a="1"`.
// `publishedXML` is replaced even when the text then fails to parse, but the engine and a test
// play are touched only after it has parsed.
void HalvosMain::loadedPublished(const std::string& reply) {
    std::string text;
    text.reserve(reply.size());
    for (char c : reply) {
        if (c != '\\') text += c;
    }
    publishedXML = text;
    StageDescription stage;
    // This wording is what gets logged for an empty text: the test below stops at `text.empty()`,
    // so the parser never runs to set an error of its own.
    std::string error = "it is empty";
    if (text.empty() || !readStageText(text, stage, error)) {
        // The player stays where they were; whatever runs goes on.
        platform.log("published stage: " + error);
        stageSelect->userStagesScreen->say(UNREADABLE);
        return;
    }
    // The test play has to go before the new engine is built, or the end of the published stage
    // could be taken for the end of the test.
    dropTestPlay();
    buildEngine(stage, false, publishedStageID);
}

// Posts the stage and turns the reply into one call of `done`: the new id with an empty refusal,
// or an empty id with the reason. If the shell is gone by the time the reply comes, `done` is not
// called.
void HalvosMain::publishStage(const std::string& name, const std::string& user, const std::string& xml,
                              const std::string& inputs, int64_t seed, PublishDone done) {
    HttpFields fields{{"name", name}, {"user", user}, {"xml", xml}, {"inputs", inputs}, {"seed", std::to_string(seed)}};
    platform.http->post(httpAddress(stageServer, PUBLISHPATH), fields,
                        whileAlive([this, name, done](const HttpReply& r) {
                            auto j = nlohmann::json::parse(r.body, nullptr, false);
                            // The order matters: `j` is indexed only once it is known to be an
                            // object, as indexing a JSON array or string by name throws. A missing
                            // "id" or "token" reads as null, fails the string test and counts as a
                            // refusal.
                            bool published = r.ok() && j.is_object() && j["id"].is_string() && j["token"].is_string();
                            if (!published) {
                                done("", refusalOf(r));
                                return;
                            }
                            std::string id = j["id"].get<std::string>();
                            // The token is stored before `done` hears of the id, so a caller can
                            // already take the stage down from inside `done`. Without a store the
                            // publish still counts as done, but no token is kept for it.
                            if (publishedStore) {
                                auto now = std::chrono::system_clock::now().time_since_epoch();
                                publishedStore->data[id] = {
                                    {"token", j["token"].get<std::string>()},
                                    {"name", name},
                                    {"date", std::chrono::duration_cast<std::chrono::seconds>(now).count()}};
                                publishedStore->flush();
                            }
                            done(id, "");
                        }));
}

// True only when the record has a string token, which lets `takeDownPublished` read the token with
// no further checks.
bool HalvosMain::ownsPublished(const std::string& id) const {
    if (!publishedStore) return false;
    auto it = publishedStore->data.find(id);
    return it != publishedStore->data.end() && it->is_object() && (*it)["token"].is_string();
}

// For a stage with no token here `done` is called at once, before this returns and with no request
// sent; otherwise it is called from the reply.
void HalvosMain::takeDownPublished(const std::string& id, std::function<void(bool, const std::string&)> done) {
    if (!ownsPublished(id)) {
        done(false, "this stage was not published from here");
        return;
    }
    std::string token = publishedStore->data[id]["token"].get<std::string>();
    platform.http->post(httpAddress(stageServer, REMOVEPATH), {{"id", id}, {"token", token}},
                        whileAlive([this, id, done](const HttpReply& r) {
                            // Gone already counts as gone: the token has nothing left to do.
                            if (r.ok() || r.status == 404) {
                                // The record is erased only after the server's answer. Any other
                                // failure, such as a lost connection, keeps the token so that the
                                // removal can be tried again.
                                publishedStore->data.erase(id);
                                publishedStore->flush();
                                done(true, "");
                                return;
                            }
                            done(false, refusalOf(r));
                        }));
}

// Checks run from the key to the record to its proof, and the first that fails gives the sentence.
// The three output arguments are written only after all have passed, so a refusal leaves them as
// the caller set them.
std::string HalvosMain::publishableProof(const std::string& key, std::string& xml, std::string& inputs,
                                         int64_t& seed) const {
    auto n = spellsInteger(key) ? leadingInteger(key) : std::nullopt;
    if (!n || !userStageStore) return "only a numbered stage of the editor can be published";
    const nlohmann::json& data = userStageStore->data;
    const nlohmann::json* record = nullptr;
    if (data.contains("stages") && data["stages"].is_object()) {
        auto it = data["stages"].find(slots::key(*n));
        if (it != data["stages"].end() && it->is_object()) record = &*it;
    }
    if (!record || !record->contains("proof") || !(*record)["proof"].is_object()) {
        return "win a test play of the stage first: its keys go with it";
    }
    const nlohmann::json& proof = (*record)["proof"];
    if (!proof["xml"].is_string() || !proof["inputs"].is_string()) return "win a test play of the stage first: its keys go with it";
    // What was won must be what the editor saved last: an edit after the test needs a new one.
    if (record->contains("xml") && (*record)["xml"].is_string() && (*record)["xml"] != proof["xml"]) {
        return "the stage changed since its won test: test it again";
    }
    xml = proof["xml"].get<std::string>();
    inputs = proof["inputs"].get<std::string>();
    // A proof with no whole-number seed is sent with seed 1.
    seed = proof.contains("seed") && proof["seed"].is_number_integer() ? proof["seed"].get<int64_t>() : 1;
    return "";
}

// The panel is made on the first call and reused, so the typed names and a pending `sending`
// survive closing and reopening. `onClose` is set once, but `onPublish` is replaced at each call
// because it holds the key of the stage being published.
void HalvosMain::askToPublish(const std::string& key) {
    SoundControl::keyboard();
    if (!publishPanel) {
        publishPanel = std::make_unique<PublishPanel>();
        publishPanel->x = PUBLISHPANELAT.x, publishPanel->y = PUBLISHPANELAT.y;
        publishPanel->onClose = [this] {
            SoundControl::keyboard();
            removeChild(publishPanel.get());
        };
    }
    PublishPanel& panel = *publishPanel;
    std::string xml, inputs;
    int64_t seed = 1;
    // Only the sentence is used here, to show at once what is missing; the texts found are
    // dropped, as the button looks them up afresh.
    panel.said = publishableProof(key, xml, inputs, seed);
    panel.onPublish = [this, key] {
        SoundControl::keyboard();
        PublishPanel& p = *publishPanel;
        std::string text, keys;
        int64_t s = 1;
        // Checked again at the press, since the stage may have been saved or won anew while the
        // panel was open.
        p.said = publishableProof(key, text, keys, s);
        if (!p.said.empty()) return;
        // Set before the request, so that an answer, however soon it comes, is what clears it.
        p.sending = true;
        publishStage(p.stageName, p.author, text, keys, s, [this](const std::string& id, const std::string& refusal) {
            // Closing only takes the panel off the canvas without destroying it, so an answer that
            // comes after that still has a panel to write to.
            PublishPanel& answered = *publishPanel;
            answered.sending = false;
            answered.said = id.empty() ? refusal : "published: find it under the published stages (id " + id + ")";
        });
    };
    addChild(publishPanel.get());
}

}  // namespace halvo
