// The PostgreSQL store of published stages, for several server instances sharing one database.
// Each call borrows a connection from a small pool of its own; a connection that broke (the
// database restarted) is opened again and the call tried once more.

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/stage_db.h"

namespace halvo::server {
namespace {

struct ConnectionCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// PostgreSQL's type numbers of the parameters bound here.
constexpr Oid TEXTTYPE = 25;
constexpr Oid BIGINTTYPE = 20;

// What a connection prepares once, by name; every value goes in as a parameter.
struct Statement {
    const char* name;
    const char* sql;
    std::vector<Oid> types;
};
const std::vector<Statement>& statements() {
    static const std::vector<Statement> all = {
        {"publish",
         "INSERT INTO stages (id, name, author, xml, inputs, seed, token_hash, created_ms) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
         {TEXTTYPE, TEXTTYPE, TEXTTYPE, TEXTTYPE, TEXTTYPE, BIGINTTYPE, TEXTTYPE, BIGINTTYPE}},
        // The primary key's index, read backwards, serves this: newest first needs no other.
        {"list", "SELECT id, name, author FROM stages ORDER BY seq DESC LIMIT $1 OFFSET $2",
         {BIGINTTYPE, BIGINTTYPE}},
        {"text", "SELECT xml FROM stages WHERE id = $1", {TEXTTYPE}},
        {"remove", "DELETE FROM stages WHERE id = $1 AND token_hash = $2", {TEXTTYPE, TEXTTYPE}},
        {"token", "SELECT token_hash FROM stages WHERE id = $1", {TEXTTYPE}},
        {"count", "SELECT count(*) FROM stages", {}},
        {"ping", "SELECT 1", {}},
        {"version", "SELECT version FROM schema_version", {}},
    };
    return all;
}

// Each step of the schema, from the version before it; run in order, in one transaction.
const std::vector<std::vector<const char*>>& migrations() {
    static const std::vector<std::vector<const char*>> steps = {
        // 0 to 1: the stages. `seq` keeps the order of publishing.
        {"CREATE TABLE stages ("
         "seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
         "author TEXT NOT NULL, xml TEXT NOT NULL, inputs TEXT NOT NULL, seed BIGINT NOT NULL, "
         "token_hash TEXT NOT NULL, created_ms BIGINT NOT NULL)"},
    };
    return steps;
}

// libpq's messages run over several lines; a reason here is one.
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!space) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The passwords a connection URL (or key=value string) holds, as written and as libpq reads
// them, so that no message repeats one: a parse error quotes the piece it could not read.
std::vector<std::string> secretsOf(const std::string& url) {
    std::vector<std::string> secrets;
    char* parseError = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(url.c_str(), &parseError)) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) secrets.push_back(o->val);
        }
        PQconninfoFree(options);
    }
    PQfreemem(parseError);
    // scheme://user:password@host...: everything up to the last '@' is the user part at most.
    size_t scheme = url.find("://");
    size_t at = url.rfind('@');
    if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
        size_t colon = url.find(':', scheme + 3);
        if (colon < at) secrets.push_back(url.substr(colon + 1, at - colon - 1));
    }
    for (size_t key = url.find("password="); key != std::string::npos; key = url.find("password=", key + 1)) {
        size_t start = key + std::strlen("password=");
        size_t end = url.find_first_of("& \t\n", start);
        std::string value = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
            value = value.substr(1, value.size() - 2);
        }
        secrets.push_back(value);
    }
    std::erase(secrets, std::string());
    // The longest first, so that a password holding another is hidden whole.
    std::sort(secrets.begin(), secrets.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return secrets;
}

// A reason fit for a log: one line, with no password of `url` in it.
std::string reason(const std::string& message, const std::string& url) {
    std::string line = oneLine(message);
    for (const std::string& secret : secretsOf(url)) {
        for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 3)) {
            line.replace(at, secret.size(), "***");
        }
    }
    return "PostgreSQL: " + line;
}

bool succeeded(const PGresult* result) {
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::string failureOf(PGconn* conn, const PGresult* result) {
    return result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
}

int64_t toInt64(const char* text) {
    int64_t value = 0;
    const char* end = text + std::strlen(text);
    auto [stop, problem] = std::from_chars(text, end, value);
    if (problem != std::errc() || stop != end) {
        throw DbError(std::string("PostgreSQL: a number that does not read as one: ") + text);
    }
    return value;
}

// Opens a connection. The URL comes after the defaults set here so that it may override them,
// the text encoding after it: what goes in and out is UTF-8 whatever the database's settings.
Connection connect(const std::string& url, std::string& error) {
    const char* keys[] = {"connect_timeout", "application_name", "dbname", "client_encoding", nullptr};
    const char* values[] = {"10", "halvo-stage-server", url.c_str(), "UTF8", nullptr};
    Connection conn(PQconnectdbParams(keys, values, 1));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
        error = conn ? PQerrorMessage(conn.get()) : "out of memory";
        return nullptr;
    }
    // A database of another encoding would refuse, or change, some of the texts stored.
    const char* encoding = PQparameterStatus(conn.get(), "server_encoding");
    if (!encoding || (std::strcmp(encoding, "UTF8") != 0 && std::strcmp(encoding, "SQL_ASCII") != 0)) {
        error = std::string("the database's encoding is ") + (encoding ? encoding : "unknown") +
                ", not UTF8";
        return nullptr;
    }
    return conn;
}

bool prepareAll(PGconn* conn, std::string& error) {
    for (const Statement& s : statements()) {
        Result result(PQprepare(conn, s.name, s.sql, int(s.types.size()), s.types.data()));
        if (!succeeded(result.get())) {
            error = "cannot prepare " + std::string(s.name) + ": " + failureOf(conn, result.get());
            return false;
        }
    }
    return true;
}

// Runs one statement of the schema's upkeep on `conn`, with text parameters.
Result upkeep(PGconn* conn, const char* sql, const std::vector<std::string>& params, std::string& error) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    Result result(PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (!succeeded(result.get())) {
        error = failureOf(conn, result.get());
        return nullptr;
    }
    return result;
}

// Creates the schema, or brings it to SCHEMAVERSION, in one transaction. Several instances
// may start at once on one database: the first to take the lock does the work, and the others
// then find it done. The lock goes with the transaction.
bool migrate(PGconn* conn, std::string& error) {
    // Any number will do as long as every instance uses the same one.
    static const std::string SCHEMALOCK = "5142730967183629";
    auto step = [&](const char* sql, const std::vector<std::string>& params = {}) {
        return upkeep(conn, sql, params, error);
    };
    if (!step("BEGIN") || !step("SELECT pg_advisory_xact_lock($1::bigint)", {SCHEMALOCK})) return false;
    // CREATE ... IF NOT EXISTS notes "already exists" at every start: not worth a line in the log.
    if (!step("SET LOCAL client_min_messages = warning") ||
        !step("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
        return false;
    }
    Result rows = step("SELECT version FROM schema_version");
    if (!rows) return false;
    int version = 0;
    if (PQntuples(rows.get()) > 1) {
        error = "schema_version holds " + std::to_string(PQntuples(rows.get())) + " rows, not one";
        return false;
    }
    if (PQntuples(rows.get()) == 1) {
        version = int(toInt64(PQgetvalue(rows.get(), 0, 0)));
    } else if (!step("INSERT INTO schema_version (version) VALUES ($1::integer)", {"0"})) {
        return false;
    }
    if (version > StageDb::SCHEMAVERSION || version < 0) {
        error = "the database's schema is version " + std::to_string(version) + ", this program knows up to " +
                std::to_string(StageDb::SCHEMAVERSION);
        return false;
    }
    for (int v = version; v < StageDb::SCHEMAVERSION; ++v) {
        for (const char* sql : migrations()[v]) {
            if (!step(sql)) return false;
        }
    }
    if (version != StageDb::SCHEMAVERSION &&
        !step("UPDATE schema_version SET version = $1::integer", {std::to_string(StageDb::SCHEMAVERSION)})) {
        return false;
    }
    return bool(step("COMMIT"));
}

class PostgresStageDb final : public StageDb {
public:
    // Connections open at once at most: enough for the HTTP workers of one instance, few
    // enough that several instances stay well inside the server's max_connections.
    static constexpr size_t MAXCONNECTIONS = 8;

    PostgresStageDb(std::string url, Connection first) : url_(std::move(url)) {
        idle_.push_back(std::move(first));
        opened_ = 1;
    }

    bool publish(const NewStage& stage) override {
        Outcome outcome = run("publish", {stage.id, stage.name, stage.user, stage.xml, stage.inputs,
                                          std::to_string(stage.seed), stage.tokenHash,
                                          std::to_string(stage.createdMs)});
        if (outcome.ok) return true;
        if (outcome.sqlState != "23505") throw DbError(outcome.error);
        // After a lost connection the first try may have been stored before the answer was
        // lost: the row then bears this stage's token hash, which no other stage has.
        if (outcome.retried) {
            Outcome token = need(run("token", {stage.id}));
            return PQntuples(token.result.get()) == 1 && stage.tokenHash == PQgetvalue(token.result.get(), 0, 0);
        }
        return false;
    }

    std::vector<ListedStage> list(int64_t offset, int64_t limit) override {
        if (limit <= 0) return {};
        Outcome outcome = need(run("list", {std::to_string(limit), std::to_string(std::max<int64_t>(offset, 0))}));
        const PGresult* rows = outcome.result.get();
        std::vector<ListedStage> stages;
        for (int i = 0; i < PQntuples(rows); ++i) {
            stages.push_back({PQgetvalue(rows, i, 0), PQgetvalue(rows, i, 1), PQgetvalue(rows, i, 2)});
        }
        return stages;
    }

    std::optional<std::string> stageText(const std::string& id) override {
        Outcome outcome = need(run("text", {id}));
        if (PQntuples(outcome.result.get()) == 0) return std::nullopt;
        return std::string(PQgetvalue(outcome.result.get(), 0, 0));
    }

    Removal remove(const std::string& id, const std::string& tokenHash) override {
        Outcome deleted = need(run("remove", {id, tokenHash}));
        if (std::strcmp(PQcmdTuples(deleted.result.get()), "0") != 0) return Removal::removed;
        // Not deleted: either the hash differs or there is no such stage (any more).
        Outcome token = need(run("token", {id}));
        return PQntuples(token.result.get()) == 0 ? Removal::unknown : Removal::wrongToken;
    }

    int64_t count() override { return toInt64(PQgetvalue(single(need(run("count", {}))), 0, 0)); }

    bool healthy() override {
        try {
            return run("ping", {}).ok;
        } catch (const DbError&) {
            return false;
        }
    }

    int schemaVersion() override { return int(toInt64(PQgetvalue(single(need(run("version", {}))), 0, 0))); }

private:
    // What a statement came to, read while its connection was held.
    struct Outcome {
        Result result;
        bool ok = false;
        bool retried = false;  // the first try was lost with its connection
        std::string error, sqlState;
    };

    // Hands one connection to one call and takes it back after, whatever happens.
    struct Lease {
        explicit Lease(PostgresStageDb& db) : db(db), conn(db.take()) {}
        ~Lease() { db.giveBack(std::move(conn)); }
        PostgresStageDb& db;
        Connection conn;  // null when not opened yet, or when it broke and could not be again
    };

    // An idle connection, or else a free place for one (null: the call opens it, not under the
    // lock), or else waits for one to come back.
    Connection take() {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || opened_ < MAXCONNECTIONS; });
        if (idle_.empty()) {
            ++opened_;
            return nullptr;
        }
        Connection conn = std::move(idle_.back());
        idle_.pop_back();
        return conn;
    }

    void giveBack(Connection conn) {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(conn));
        freed_.notify_one();
    }

    // Opens a connection afresh (a new one, or one that broke), its statements prepared. One
    // that cannot be stays null in the pool, for the next call to try again.
    void reopen(Connection& conn) {
        std::string error;
        conn = connect(url_, error);
        if (conn && !prepareAll(conn.get(), error)) conn.reset();
        if (!conn) throw DbError(reason(error, url_));
    }

    Outcome run(const char* statement, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const std::string& p : params) {
            // Text parameters end at a NUL: the rest would be lost without a word.
            if (p.find('\0') != std::string::npos) throw DbError("PostgreSQL: a text to store holds a NUL byte");
            values.push_back(p.c_str());
        }
        Lease lease(*this);
        for (int attempt = 0;; ++attempt) {
            // PQstatus of no connection is CONNECTION_BAD.
            if (PQstatus(lease.conn.get()) != CONNECTION_OK) reopen(lease.conn);
            PGconn* conn = lease.conn.get();
            Outcome outcome;
            outcome.result.reset(
                PQexecPrepared(conn, statement, int(values.size()), values.data(), nullptr, nullptr, 0));
            outcome.ok = succeeded(outcome.result.get());
            outcome.retried = attempt > 0;
            // A failure that broke the connection (the database restarted) is worth one more
            // try on a fresh one; any other is the statement's own.
            if (outcome.ok || PQstatus(conn) == CONNECTION_OK || attempt == 1) {
                if (!outcome.ok) {
                    outcome.error = reason(failureOf(conn, outcome.result.get()), url_);
                    const char* state =
                        outcome.result ? PQresultErrorField(outcome.result.get(), PG_DIAG_SQLSTATE) : nullptr;
                    if (state) outcome.sqlState = state;
                }
                return outcome;
            }
        }
    }

    static Outcome need(Outcome outcome) {
        if (!outcome.ok) throw DbError(outcome.error);
        return outcome;
    }

    // The result of a statement that answers one row.
    static const PGresult* single(const Outcome& outcome) {
        if (PQntuples(outcome.result.get()) != 1) {
            throw DbError("PostgreSQL: " + std::to_string(PQntuples(outcome.result.get())) +
                          " rows where one belongs");
        }
        return outcome.result.get();
    }

    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Connection> idle_;
    size_t opened_ = 0;  // places taken, idle or lent out, null or not
};

}  // namespace

std::unique_ptr<StageDb> openPostgresStageDb(const std::string& url, std::string& error) {
    std::string why;
    Connection conn = connect(url, why);
    if (!conn || !migrate(conn.get(), why) || !prepareAll(conn.get(), why)) {
        error = reason(why, url);
        return nullptr;
    }
    return std::make_unique<PostgresStageDb>(url, std::move(conn));
}

}  // namespace halvo::server
