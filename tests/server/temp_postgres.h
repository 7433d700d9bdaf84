#pragma once
// A real PostgreSQL server for tests, from Debian's postgresql package: a fresh cluster in a
// temp directory, listening on a free port of 127.0.0.1 only, stopped and removed when the
// object goes. Under root it runs as `nobody`, as PostgreSQL refuses to run as root.
// Starting one takes about a second, so a suite shares one and makes a database per test.

#include <sys/types.h>

#include <memory>
#include <string>

namespace halvo::server {

class TempPostgres {
public:
    // The server's superuser, and the database made at start.
    static constexpr const char* USER = "halvo";
    static constexpr const char* DATABASE = "halvo";

    // Starts a server; null, with the reason (the package missing, the server's own log), when
    // it cannot. The server is tied to the calling thread: it dies with it if the test process
    // is killed, so start it on a thread that lives as long as it (a suite's main thread).
    static std::unique_ptr<TempPostgres> start(std::string& error);
    ~TempPostgres();
    TempPostgres(const TempPostgres&) = delete;
    TempPostgres& operator=(const TempPostgres&) = delete;

    // postgresql://halvo@127.0.0.1:<port>/<database>
    std::string url(const std::string& database = DATABASE) const;
    // Makes a new, empty database (CREATE DATABASE with `options` after the name, e.g.
    // "ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0") and gives its URL.
    // Throws std::runtime_error when the server refuses.
    std::string freshDatabase(const std::string& options = "");
    // Runs `sql` (one statement or several) as the superuser on the database at `url` (one of
    // this server's), to set up a case. Throws std::runtime_error when it fails.
    void execute(const std::string& url, const std::string& sql) const;

    // Stops the server as a crash would: all its processes end at once (an immediate stop),
    // writing nothing they still hold, and the next start recovers from the log on disk.
    // `restart` starts it again on the same directory and port.
    void crash();
    bool restart(std::string& error);

    int port() const { return port_; }
    const std::string& directory() const { return dir_; }
    // The server's process, or 0 while it is down.
    pid_t pid() const { return pid_; }

private:
    TempPostgres() = default;
    bool launch(std::string& error);
    void stop();

    std::string bin_;  // /usr/lib/postgresql/<version>/bin
    std::string dir_;  // the temp directory: data/, the socket, the logs
    int port_ = 0;
    pid_t pid_ = 0;
    int databases_ = 0;  // made by freshDatabase, for their names
};

}  // namespace halvo::server
