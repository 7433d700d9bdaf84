// `halvo-sim published`: the published stages as the game sees them, through the shell's own
// requests on a headless shell with the real HTTP client: the listing as the panel lays it
// out, a stage's text as the game would build it, a publish, and a take-down.

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_common.h"

#include "audio/sound_control.h"
#include "platform/app_options.h"
#include "platform/local_store.h"
#include "platform/platform.h"
#include "platform/sdl/curl_http.h"
#include "shell/halvos_main.h"
#include "shell/stage_select.h"
#include "shell/user_stages_screen.h"

namespace halvo {

namespace {

constexpr const char* USAGE =
    "usage: published list | get ID | publish FILE.xml FILE.inputs --name N --user U [--seed S] | "
    "remove ID TOKEN [--server URL]";
// The panel's line when a listing fails: the rows stay, and only this says so.
constexpr const char* LISTINGFAILED = "no answer from the stage server";
constexpr int EXIT_FAILED = 1;

int bad(const std::string& why) {
    std::cerr << "halvo-sim: " << why << "\n";
    return EXIT_BADINPUT;
}

int failed(const std::string& why) {
    std::cerr << "halvo-sim: " << why << "\n";
    return EXIT_FAILED;
}

// A text as a JSON string; bytes that are not UTF-8 become U+FFFD, so that every line stays
// JSON whatever a server sent.
std::string jsonText(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonNumber(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The last line the shell wrote on its debug console: the reason a request failed.
std::string lastLine(const std::string& console) {
    std::size_t end = console.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    std::size_t newline = console.rfind('\n', end);
    std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return console.substr(start, end + 1 - start);
}

// The headless game: the shell on a platform with the real HTTP client, its stores in memory.
class Session {
public:
    explicit Session(const std::string& server) {
        platform_.debug = &console_;
        platform_.http = std::make_unique<CurlHttp>();
        SoundControl::attach(platform_.audio.get(), &platform_.random);
        wrapper_ = std::make_unique<HalvoWrapper>(platform_);
        platform_.root.addChild(wrapper_.get());
        platform_.root.dispatchResize(static_cast<int>(HalvoWrapper::CANVASWIDTH),
                                      static_cast<int>(HalvoWrapper::CANVASHEIGHT));
        main().stageServer = server;
    }
    ~Session() {
        platform_.root.removeChild(wrapper_.get());
        wrapper_.reset();
        platform_.releaseDeferred();
        SoundControl::attach(nullptr, nullptr);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    HalvosMain& main() { return *wrapper_->main; }
    UserStagesScreen& list() { return *main().stageSelect->userStagesScreen; }

    // Frames, as the game runs them, until the requests sent have their replies; false when
    // the client's own limit passed first. One frame at least: a request that could not
    // start is failed at the next poll.
    bool untilAnswered() {
        auto giveUp = std::chrono::steady_clock::now() + HttpClient::TIMEOUT + std::chrono::seconds(1);
        do {
            platform_.runFrame();
            if (platform_.http->pending() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        } while (std::chrono::steady_clock::now() < giveUp);
        return false;
    }
    // Why the last request failed, as the shell said it.
    std::string reason(const std::string& said) const {
        std::string why = lastLine(console_.str());
        return why.empty() ? said : said + " (" + why + ")";
    }

private:
    std::ostringstream console_;
    Platform platform_;
    std::unique_ptr<HalvoWrapper> wrapper_;
};

constexpr const char* NOREPLY = "no answer from the stage server in time";

int listStages(Session& s) {
    UserStagesScreen& list = s.list();
    list.getStages();
    if (!s.untilAnswered()) return failed(NOREPLY);
    if (list.saying() == LISTINGFAILED) return failed(s.reason(list.saying()));
    std::string out;
    for (const UserStagesScreen::Row& row : list.listItems) {
        out += "{\"id\":" + jsonText(row.id) + ",\"name\":" + jsonText(row.name) + ",\"user\":" + jsonText(row.user) +
               ",\"y\":" + jsonNumber(row.y) + "}\n";
    }
    std::cout << out << std::flush;
    return 0;
}

int getStage(Session& s, const std::string& id) {
    HalvosMain& main = s.main();
    main.loadPublishedStage(id);
    if (!s.untilAnswered()) return failed(NOREPLY);
    // The game starts the stage it could read; anything else it only reports.
    if (!main.engine) {
        std::string said = s.list().saying();
        return failed(s.reason(said.empty() ? "the stage did not start" : said));
    }
    std::cout << main.publishedXML << std::flush;
    return 0;
}

int publish(Session& s, const std::string& xml, const std::string& inputs, const std::string& name,
            const std::string& user, int64_t seed) {
    HalvosMain& main = s.main();
    bool answered = false;
    std::string id, refusal;
    main.publishStage(name, user, xml, inputs, seed, [&](const std::string& i, const std::string& why) {
        answered = true;
        id = i;
        refusal = why;
    });
    if (!s.untilAnswered() || !answered) return failed(NOREPLY);
    if (id.empty()) return failed(refusal);
    // The token is nowhere but in the publish answer, which the shell keeps in its store.
    const nlohmann::json& kept = main.publishedStore->data[id];
    nlohmann::json answer{{"id", id}, {"token", kept.value("token", "")}};
    std::cout << answer.dump() << "\n" << std::flush;
    return 0;
}

int removeStage(Session& s, const std::string& id, const std::string& token) {
    HalvosMain& main = s.main();
    // As if this copy of the game had published it: the take-down sends the kept token.
    main.publishedStore->data[id] = {{"token", token}};
    bool answered = false, removed = false;
    std::string why;
    main.takeDownPublished(id, [&](bool gone, const std::string& w) {
        answered = true;
        removed = gone;
        why = w;
    });
    if (!s.untilAnswered() || !answered) return failed(NOREPLY);
    if (!removed) return failed(why);
    std::cout << nlohmann::json{{"id", id}, {"removed", true}}.dump() << "\n" << std::flush;
    return 0;
}

bool wholeNumber(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

int publishedCommand(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    AppOptions options;
    std::string name, user;
    bool named = false, authored = false, seeded = false;
    int64_t seed = 1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool takesValue = a == "--server" || a == "--name" || a == "--user" || a == "--seed";
        if (!takesValue) {
            if (a.starts_with("--")) return bad("unknown option " + a + "; " + USAGE);
            words.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) return bad(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--server") {
            if (v.empty()) return bad("--server needs an address");
            options.stageServer = v;
        } else if (a == "--name") {
            name = v, named = true;
        } else if (a == "--user") {
            user = v, authored = true;
        } else {
            if (!wholeNumber(v, seed)) return bad("--seed needs a whole number, not " + v);
            seeded = true;
        }
    }
    if (words.empty()) return bad(USAGE);
    const std::string& op = words[0];
    std::size_t want = op == "list" ? 0 : op == "get" ? 1 : op == "publish" || op == "remove" ? 2 : std::string::npos;
    if (want == std::string::npos || words.size() != want + 1) return bad(USAGE);
    bool publishing = op == "publish";
    if (!publishing && (named || authored || seeded)) return bad("--name, --user and --seed go with publish only");
    if (publishing && (!named || !authored)) return bad("publish needs --name and --user");
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].empty()) return bad(USAGE);
    }

    std::string xml, inputs, error;
    if (publishing && (!readStage(words[1], xml, error) || !readStage(words[2], inputs, error, "inputs file"))) {
        return bad(error);
    }

    Session session(stageServerAddress(options, std::getenv("HALVO_STAGE_SERVER")));
    if (op == "list") return listStages(session);
    if (op == "get") return getStage(session, words[1]);
    if (publishing) return publish(session, xml, inputs, name, user, seed);
    return removeStage(session, words[1], words[2]);
}

}  // namespace halvo
