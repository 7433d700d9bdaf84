// The published stages in one SQLite file, in WAL mode so that readers never wait for a
// publish. Each worker thread borrows a connection of its own from a small pool; every
// statement is prepared once per connection and bound with its values.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/stage_db.h"

namespace halvo::server {

namespace {

class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() {
        for (auto& kv : statements_) sqlite3_finalize(kv.second);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }

    // The statement for `sql`, prepared on first use, reset and unbound.
    sqlite3_stmt* statement(const char* sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
                throw DbError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_));
            }
            it = statements_.emplace(sql, s).first;
        }
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }

    // Lets go of every statement's rows: a statement left on a row would keep its read open,
    // and with it a snapshot that a later write on this connection could not get past.
    void resetAll() {
        for (auto& kv : statements_) sqlite3_reset(kv.second);
    }

    // Like exec, for the steps that take the file's lock while other connections open it too:
    // changing the journal to WAL, and the schema's transaction at start. SQLite can answer
    // those with "database is locked" without ever calling the busy handler (another
    // connection is just then switching the file to WAL or recovering it), so they are tried
    // again for up to as long as the busy timeout would have waited.
    void execWaiting(const char* sql) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUSYMS);
        for (;;) {
            int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) return;
            if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) throw DbError(sqlite3_errmsg(db_));
            if (std::chrono::steady_clock::now() >= until) throw DbError(sqlite3_errmsg(db_));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // How long a connection waits for another's lock before it fails.
    static constexpr int BUSYMS = 5000;

    void exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw DbError(why);
        }
    }

private:
    sqlite3* db_;
    std::map<const char*, sqlite3_stmt*> statements_;
};

// Binds text as a copy: the caller's string may go before the statement is stepped.
void bindText(Connection& c, sqlite3_stmt* s, int at, const std::string& text) {
    if (sqlite3_bind_text64(s, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        throw DbError(std::string("cannot bind a value: ") + sqlite3_errmsg(c.db()));
    }
}

std::string columnText(sqlite3_stmt* s, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, sqlite3_column_bytes(s, column)) : std::string();
}

// Steps a statement that gives no rows.
void stepDone(Connection& c, sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) throw DbError(std::string("the database failed: ") + sqlite3_errmsg(c.db()));
}

constexpr const char* CREATEV1 =
    "CREATE TABLE IF NOT EXISTS stages ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " id TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " author TEXT NOT NULL,"
    " xml TEXT NOT NULL,"
    " inputs TEXT NOT NULL,"
    " seed BIGINT NOT NULL,"
    " token_hash TEXT NOT NULL,"
    " created_ms BIGINT NOT NULL)";

class SqliteStageDb : public StageDb {
public:
    explicit SqliteStageDb(std::string path) : path_(std::move(path)) {}

    // Opens the first connection and brings the schema up to date.
    void start() {
        Lease c(*this);
        // A second server starting on the same file waits here rather than failing.
        c->execWaiting("BEGIN IMMEDIATE");
        try {
            c->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            int version = readVersion(*c);
            if (version < 0) {
                sqlite3_stmt* s = c->statement("INSERT INTO schema_version (version) VALUES (0)");
                stepDone(*c, s);
                version = 0;
            }
            if (version > SCHEMAVERSION) {
                throw DbError("the database's schema is version " + std::to_string(version) +
                              ", newer than this server's " + std::to_string(SCHEMAVERSION));
            }
            if (version < 1) {
                c->exec(CREATEV1);
                sqlite3_stmt* s = c->statement("UPDATE schema_version SET version = 1");
                stepDone(*c, s);
            }
            c->exec("COMMIT");
        } catch (...) {
            sqlite3_exec(c->db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    bool publish(const NewStage& st) override {
        Lease c(*this);
        sqlite3_stmt* s = c->statement(
            "INSERT INTO stages (id, name, author, xml, inputs, seed, token_hash, created_ms)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        bindText(*c, s, 1, st.id);
        bindText(*c, s, 2, st.name);
        bindText(*c, s, 3, st.user);
        bindText(*c, s, 4, st.xml);
        bindText(*c, s, 5, st.inputs);
        sqlite3_bind_int64(s, 6, st.seed);
        bindText(*c, s, 7, st.tokenHash);
        sqlite3_bind_int64(s, 8, st.createdMs);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return true;
        if (sqlite3_extended_errcode(c->db()) == SQLITE_CONSTRAINT_UNIQUE) return false;
        throw DbError(std::string("cannot store the stage: ") + sqlite3_errmsg(c->db()));
    }

    std::vector<ListedStage> list(int64_t offset, int64_t limit) override {
        Lease c(*this);
        sqlite3_stmt* s = c->statement("SELECT id, name, author FROM stages ORDER BY seq DESC LIMIT ?1 OFFSET ?2");
        // SQLite reads a negative limit as none at all.
        sqlite3_bind_int64(s, 1, std::max<int64_t>(limit, 0));
        sqlite3_bind_int64(s, 2, std::max<int64_t>(offset, 0));
        std::vector<ListedStage> rows;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) rows.push_back({columnText(s, 0), columnText(s, 1), columnText(s, 2)});
        if (rc != SQLITE_DONE) throw DbError(std::string("cannot list the stages: ") + sqlite3_errmsg(c->db()));
        return rows;
    }

    std::optional<std::string> stageText(const std::string& id) override {
        Lease c(*this);
        sqlite3_stmt* s = c->statement("SELECT xml FROM stages WHERE id = ?1");
        bindText(*c, s, 1, id);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return columnText(s, 0);
        if (rc != SQLITE_DONE) throw DbError(std::string("cannot read the stage: ") + sqlite3_errmsg(c->db()));
        return std::nullopt;
    }

    Removal remove(const std::string& id, const std::string& tokenHash) override {
        Lease c(*this);
        sqlite3_stmt* s = c->statement("DELETE FROM stages WHERE id = ?1 AND token_hash = ?2");
        bindText(*c, s, 1, id);
        bindText(*c, s, 2, tokenHash);
        stepDone(*c, s);
        if (sqlite3_changes(c->db()) > 0) return Removal::removed;
        sqlite3_stmt* q = c->statement("SELECT 1 FROM stages WHERE id = ?1");
        bindText(*c, q, 1, id);
        return sqlite3_step(q) == SQLITE_ROW ? Removal::wrongToken : Removal::unknown;
    }

    int64_t count() override {
        Lease c(*this);
        sqlite3_stmt* s = c->statement("SELECT COUNT(*) FROM stages");
        if (sqlite3_step(s) != SQLITE_ROW) throw DbError(std::string("cannot count the stages: ") + sqlite3_errmsg(c->db()));
        return sqlite3_column_int64(s, 0);
    }

    bool healthy() override {
        try {
            Lease c(*this);
            sqlite3_stmt* s = c->statement("SELECT 1");
            return sqlite3_step(s) == SQLITE_ROW;
        } catch (const DbError&) {
            return false;
        }
    }

    int schemaVersion() override {
        Lease c(*this);
        return readVersion(*c);
    }

private:
    // A connection borrowed for one call, and given back to the pool after it.
    class Lease {
    public:
        explicit Lease(SqliteStageDb& db) : db_(db), c_(db.borrow()) {}
        ~Lease() {
            if (c_) c_->resetAll();
            db_.giveBack(std::move(c_));
        }
        Connection* operator->() { return c_.get(); }
        Connection& operator*() { return *c_; }

    private:
        SqliteStageDb& db_;
        std::unique_ptr<Connection> c_;
    };

    std::unique_ptr<Connection> borrow() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        auto c = std::make_unique<Connection>(db);
        if (rc != SQLITE_OK) throw DbError(std::string("cannot open ") + path_ + ": " + sqlite3_errstr(rc));
        // Writers queue for the file's lock rather than failing at once.
        sqlite3_busy_timeout(db, Connection::BUSYMS);
        c->execWaiting("PRAGMA journal_mode = WAL");
        // Every acknowledged publish is on the disk, power cut included.
        c->exec("PRAGMA synchronous = FULL");
        c->exec("PRAGMA foreign_keys = ON");
        return c;
    }

    void giveBack(std::unique_ptr<Connection> c) {
        if (!c) return;
        std::lock_guard<std::mutex> lock(mutex_);
        if (idle_.size() < MAXIDLE) idle_.push_back(std::move(c));
    }

    // The schema's version, or -1 where none is recorded yet.
    static int readVersion(Connection& c) {
        sqlite3_stmt* s = c.statement("SELECT version FROM schema_version");
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return sqlite3_column_int(s, 0);
        if (rc == SQLITE_DONE) return -1;
        throw DbError(std::string("cannot read the schema's version: ") + sqlite3_errmsg(c.db()));
    }

    // Connections kept open between calls: enough for the worker threads.
    static constexpr std::size_t MAXIDLE = 64;
    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<StageDb> openSqliteStageDb(const std::string& path, std::string& error) {
    try {
        auto db = std::make_unique<SqliteStageDb>(path);
        db->start();
        return db;
    } catch (const DbError& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace halvo::server
