#pragma once
// What the stage server's tests share: the two stores they run against (an SQLite file in a
// temp folder, and a database on a real PostgreSQL server started for the tests), a temp
// folder that cleans up after itself, and a stage with a solution that wins it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "server/publish_checks.h"
#include "server/temp_postgres.h"

namespace halvo::server {

enum class Store { sqlite, postgres };

inline std::vector<Store> storesToTest() { return {Store::sqlite, Store::postgres}; }

inline std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return info.param == Store::sqlite ? "SQLite" : "PostgreSQL";
}

class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "halvo-server-XXXXXX").string();
        if (mkdtemp(templ.data())) path_ = templ;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The PostgreSQL server the tests of one process share, started on first use and stopped at
// exit.
struct SharedPostgres {
    std::unique_ptr<TempPostgres> server;
    std::string error;
};
inline SharedPostgres& sharedPostgres() {
    static SharedPostgres shared = [] {
        SharedPostgres s;
        s.server = TempPostgres::start(s.error);
        return s;
    }();
    return shared;
}

// A database of its own for one test: an SQLite file in `dir`, or a fresh PostgreSQL database.
inline std::string freshDatabase(Store store, const TempDir& dir) {
    if (store == Store::sqlite) return dir.path() + "/stages.sqlite";
    SharedPostgres& pg = sharedPostgres();
    if (!pg.server) {
        ADD_FAILURE() << "no PostgreSQL server for the test: " << pg.error;
        return "";
    }
    return pg.server->freshDatabase();
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stage 1 with its solution: a stage the checks take.
inline PublishForm winningForm(const std::string& name, const std::string& user) {
    std::string data = std::string(HALVO_SOURCE_DIR) + "/data/";
    return {name, user, readFile(data + "stage01.xml"), readFile(data + "stage01.inputs"), "1"};
}

}  // namespace halvo::server
