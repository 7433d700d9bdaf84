/*
 * Fills an empty database from a folder: the .xml files are gathered and sorted, each is joined
 * with its .inputs and .meta companions into a PublishForm, and those that pass checkForm and
 * checkSolution are stored under a fresh id. The folder is read before the database is asked, so
 * an unreadable one gives -1 even when stages are already stored.
 */
#include "server/seed_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/bounded_read.h"
#include "server/publish_checks.h"
#include "server/stage_db.h"
#include "server/tokens.h"

namespace halvo::server {

namespace {

namespace fs = std::filesystem;

// A seed's files are small; anything larger is not one.
constexpr std::size_t MAXSEEDFILE = 1024 * 1024;

bool readSmall(const fs::path& path, std::string& out) {
    return readBoundedFile(path.string(), MAXSEEDFILE, out) == BoundedRead::ok;
}

}  // namespace

int publishSeeds(StageDb& db, const std::string& dir, std::ostream& log) {
    std::error_code ec;
    std::vector<fs::path> stages;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".xml") stages.push_back(entry.path());
    }
    if (ec) {
        log << "seed stages: cannot read " << dir << ": " << ec.message() << '\n';
        return -1;
    }
    if (db.count() > 0) return 0;
    // Published last to first, so the listing, newest first, shows them in their names' order.
    std::sort(stages.rbegin(), stages.rend());
    int published = 0;
    for (const fs::path& xmlPath : stages) {
        fs::path base = xmlPath;
        // Strips only the last extension: a.b.xml becomes a.b, whose companions are a.b.inputs and
        // a.b.meta.
        base.replace_extension();
        PublishForm form;
        std::string meta;
        if (!readSmall(xmlPath, form.xml) || !readSmall(base.string() + ".inputs", form.inputs) ||
            !readSmall(base.string() + ".meta", meta)) {
            log << "seed stages: " << base.filename().string() << ": needs .xml, .inputs and .meta\n";
            continue;
        }
        meta = meta.substr(0, meta.find('\n'));
        if (!meta.empty() && meta.back() == '\r') meta.pop_back();
        // For Hill|me|7 the bars are at 4 and 7, giving Hill, me and 7. A third bar would stay in
        // the seed, which checkForm then refuses as no number.
        auto bar1 = meta.find('|'), bar2 = meta.find('|', bar1 == std::string::npos ? bar1 : bar1 + 1);
        if (bar1 == std::string::npos || bar2 == std::string::npos) {
            log << "seed stages: " << base.filename().string() << ".meta is not TITLE|AUTHOR|SEED\n";
            continue;
        }
        form.name = meta.substr(0, bar1);
        form.user = meta.substr(bar1 + 1, bar2 - bar1 - 1);
        form.seed = meta.substr(bar2 + 1);
        std::optional<Refusal> refusal = checkForm(form);
        if (!refusal) refusal = checkSolution(form);
        if (refusal) {
            log << "seed stages: " << base.filename().string() << ": " << refusal->error << '\n';
            continue;
        }
        // The signed column holds a seed above 9223372036854775807 as a negative number.
        NewStage stage{"", form.name, form.user, form.xml, form.inputs, static_cast<int64_t>(seedOf(form)),
                       tokenHash(newToken()),
                       std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count()};
        // publish answers false for an id already taken, so another is drawn until one is free; a
        // database failure leaves as DbError, with the earlier stages already stored.
        do {
            stage.id = newStageId();
        } while (!db.publish(stage));
        ++published;
    }
    return published;
}

}  // namespace halvo::server
