#pragma once
// The published stages as the stage server keeps them: in SQLite (one file, the default) or in
// PostgreSQL (for several server instances sharing one database), behind one interface. The
// schema is the same in both and is created, or brought up to date, when the database opens.
// Every access is a prepared statement. Safe to use from several threads at once: each thread
// gets a connection of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvo::server {

// A stage being published, already checked.
struct NewStage {
    std::string id;         // chosen by the server: short, random, text
    std::string name, user;
    std::string xml, inputs;
    int64_t seed = 1;
    std::string tokenHash;  // the take-down token, hashed; the token itself is never stored
    int64_t createdMs = 0;  // milliseconds since 1970
};

// One row of the listing.
struct ListedStage {
    std::string id, name, user;
};

// A database that cannot be reached or answered in a way that makes no sense.
struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The schema, version 1, in both stores (the auto-numbered `seq` keeps the order of publishing;
// `user` is a reserved word in PostgreSQL, hence `author`):
//   schema_version(version INTEGER NOT NULL)  -- one row
//   stages(seq <auto-numbered key>, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
//          author TEXT NOT NULL, xml TEXT NOT NULL, inputs TEXT NOT NULL, seed BIGINT NOT NULL,
//          token_hash TEXT NOT NULL, created_ms BIGINT NOT NULL)
// Every call but open throws DbError when the database fails.
class StageDb {
public:
    // The schema version this program writes; an older database is migrated at open.
    static constexpr int SCHEMAVERSION = 1;

    virtual ~StageDb() = default;

    // Opens `where`: a postgresql:// (or postgres://) URL, or else the path of an SQLite file,
    // made if missing. Creates or migrates the schema. Null, with the reason, on failure.
    static std::unique_ptr<StageDb> open(const std::string& where, std::string& error);

    // Stores the stage. False when its id is taken already (the caller draws another).
    virtual bool publish(const NewStage& stage) = 0;
    // The published stages, newest first, from `offset`, at most `limit`.
    virtual std::vector<ListedStage> list(int64_t offset, int64_t limit) = 0;
    // The stage text of a published stage, or none.
    virtual std::optional<std::string> stageText(const std::string& id) = 0;
    enum class Removal { removed, wrongToken, unknown };
    // Takes the stage down when `tokenHash` is its token's hash; the row is deleted.
    virtual Removal remove(const std::string& id, const std::string& tokenHash) = 0;
    // How many stages are published.
    virtual int64_t count() = 0;
    // Whether the database answers a query now.
    virtual bool healthy() = 0;
    // The schema version the database holds.
    virtual int schemaVersion() = 0;
};

// Each store's own opening; StageDb::open picks one.
std::unique_ptr<StageDb> openSqliteStageDb(const std::string& path, std::string& error);
std::unique_ptr<StageDb> openPostgresStageDb(const std::string& url, std::string& error);

}  // namespace halvo::server
