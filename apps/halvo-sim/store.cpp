// `halvo-sim store NAME [--data-dir DIR]`: prints one of the game's local stores as one JSON
// object, for users and checks. It only looks: a damaged store file is left where it is.

#include <cstdlib>
#include <iostream>

#include "platform/app_options.h"
#include "platform/local_store.h"
#include "shell/catalogue.h"
#include "sim_common.h"

namespace halvo {

int storeCommand(const std::vector<std::string>& args) {
    auto bad = [](const std::string& why) {
        std::cerr << "halvo-sim: " << why << "\n";
        return EXIT_BADINPUT;
    };
    std::string name, dataDir;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return bad("--data-dir needs a directory");
            dataDir = args[++i];
        } else if (a.starts_with("--data-dir=")) {
            dataDir = a.substr(11);
            if (dataDir.empty()) return bad("--data-dir needs a directory");
        } else if (name.empty()) {
            name = a;
        } else {
            return bad("unexpected argument " + a);
        }
    }
    if (name != STAGESTORE && name != SETTINGSSTORE && name != USERSTAGESTORE) {
        return bad("usage: store NAME [--data-dir DIR], NAME one of " + std::string(STAGESTORE) + ", " +
                   SETTINGSSTORE + ", " + USERSTAGESTORE);
    }
    if (dataDir.empty()) dataDir = defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (dataDir.empty()) return bad("no data directory: give --data-dir");
    auto store = LocalStore::open(dataDir, name, &std::cerr, true);
    if (!store) return bad("cannot open store " + name);
    std::cout << describeStore(store->data) << "\n";
    return 0;
}

}  // namespace halvo
