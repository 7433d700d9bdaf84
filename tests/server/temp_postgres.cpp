#include "temp_postgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace halvo::server {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the server may take to answer after it was started (crash recovery included), and
// to stop when asked.
constexpr auto STARTTIMEOUT = std::chrono::seconds(30);
constexpr auto STOPTIMEOUT = std::chrono::seconds(30);
// Free ports are found by asking the system for one and letting it go: another process may
// take it in between, so starting is tried again on another.
constexpr int PORTTRIES = 3;

// The newest installed server's bin folder, e.g. /usr/lib/postgresql/15/bin, or "".
std::string findServer() {
    std::string best;
    std::vector<int> bestVersion;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        fs::path bin = entry.path() / "bin";
        bool complete = ::access((bin / "postgres").c_str(), X_OK) == 0 && ::access((bin / "initdb").c_str(), X_OK) == 0;
        if (!complete) continue;
        // "15", or "9.6" for the old ones: compared part by part.
        std::vector<int> version;
        std::istringstream parts(entry.path().filename().string());
        for (std::string part; std::getline(parts, part, '.');) version.push_back(std::atoi(part.c_str()));
        if (best.empty() || version > bestVersion) best = bin.string(), bestVersion = version;
    }
    return best;
}

std::string tailOf(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t KEEP = 3000;
    return text.size() > KEEP ? "..." + text.substr(text.size() - KEEP) : text;
}

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The user the server runs as: `nobody` when this process is root, none (this process's
// own) otherwise.
struct RunAs {
    uid_t uid;
    gid_t gid;
};
std::optional<RunAs> unprivilegedUser(std::string& error) {
    if (::geteuid() != 0) return std::nullopt;
    passwd* user = ::getpwnam("nobody");
    if (!user) {
        error = "running as root, and there is no user `nobody` to run PostgreSQL as";
        return std::nullopt;
    }
    return RunAs{user->pw_uid, user->pw_gid};
}

// Starts `argv` in `dir` as `runAs`, its output appended to `logPath`. With `tied`, it gets
// SIGQUIT (PostgreSQL's immediate stop) when the calling thread ends, so that a test process
// that is killed leaves no server running. 0 when it cannot start.
pid_t spawn(const std::vector<std::string>& argv, const std::string& dir, const std::optional<RunAs>& runAs,
            const std::string& logPath, bool tied) {
    // Everything the child needs is made before fork: after it, only system calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A small environment of its own: nothing of the test's PG* settings or locale leaks in.
    char path[] = "PATH=/usr/bin:/bin";
    char locale[] = "LC_ALL=C";
    char* env[] = {path, locale, nullptr};
    int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || null < 0) {
        if (log >= 0) ::close(log);
        if (null >= 0) ::close(null);
        return 0;
    }
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child == 0) {
        auto fail = [&](const char* what) {
            (void)!::write(2, what, std::strlen(what));
            ::_exit(127);
        };
        if (::dup2(null, 0) < 0 || ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0) ::_exit(127);
        // Nothing else of the test goes along: a pipe the test waits on to close, say, would
        // stay open as long as the server runs.
        ::close_range(3, ~0U, 0);
        // What `setpriv --clear-groups --regid --reuid` does: groups first, the user last.
        if (runAs && (::setgroups(0, nullptr) != 0 || ::setgid(runAs->gid) != 0 || ::setuid(runAs->uid) != 0)) {
            fail("cannot become nobody\n");
        }
        // Set after the change of user, which clears it.
        if (tied && (::prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || ::getppid() != parent)) {
            fail("cannot tie the server to the test\n");
        }
        if (::chdir(dir.c_str()) != 0) fail("cannot enter the temp directory\n");
        ::execve(args[0], args.data(), env);
        fail("cannot run the program\n");
    }
    ::close(log);
    ::close(null);
    return child > 0 ? child : 0;
}

// Waits for `pid` to end, at most `timeout`: whether it did, and its status.
bool waitFor(pid_t pid, Clock::duration timeout, int& status) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct ConnectionCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};

}  // namespace

std::unique_ptr<TempPostgres> TempPostgres::start(std::string& error) {
    std::unique_ptr<TempPostgres> server(new TempPostgres());
    server->bin_ = findServer();
    if (server->bin_.empty()) {
        error = "PostgreSQL's server is not installed (no /usr/lib/postgresql/<version>/bin/postgres): "
                "install Debian's postgresql package, as scripts/install-deps does";
        return nullptr;
    }
    std::optional<RunAs> runAs = unprivilegedUser(error);
    if (!error.empty()) return nullptr;

    std::string pattern = (fs::temp_directory_path() / "halvo-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a temp directory " + pattern + ": " + std::strerror(errno);
        return nullptr;
    }
    server->dir_ = pattern;
    if (runAs && ::chown(server->dir_.c_str(), runAs->uid, runAs->gid) != 0) {
        error = "cannot give " + server->dir_ + " to nobody: " + std::strerror(errno);
        return nullptr;
    }

    // Trust: the server listens on the loopback only and lives as long as a test. Writing the
    // new cluster without fsync saves most of initdb's time; the server itself syncs as usual.
    std::string initLog = server->dir_ + "/initdb.log";
    pid_t init = spawn({server->bin_ + "/initdb", "-D", server->dir_ + "/data", "-U", USER, "-A", "trust", "-E",
                        "UTF8", "--no-locale", "--no-sync"},
                       server->dir_, runAs, initLog, false);
    int status = 0;
    bool ended = init && waitFor(init, STARTTIMEOUT, status);
    if (init && !ended) {
        ::kill(init, SIGKILL);
        ::waitpid(init, &status, 0);
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "initdb failed:\n" + tailOf(initLog);
        return nullptr;
    }

    if (!server->launch(error)) return nullptr;
    try {
        server->execute(server->url("postgres"), std::string("CREATE DATABASE ") + DATABASE);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return server;
}

// Starts the server on the cluster made by start, on port_ when it is set (a restart), else on
// a free one, and waits until it answers.
bool TempPostgres::launch(std::string& error) {
    std::optional<RunAs> runAs = unprivilegedUser(error);
    if (!error.empty()) return false;
    bool restarting = port_ != 0;
    std::string log = dir_ + "/postgres.log";
    for (int attempt = 0; attempt < PORTTRIES; ++attempt) {
        if (!restarting) port_ = freePort();
        std::string port = std::to_string(port_);
        // Its unix socket goes in the temp directory, not in the system's.
        pid_ = spawn({bin_ + "/postgres", "-D", dir_ + "/data", "-h", "127.0.0.1", "-p", port, "-k", dir_}, dir_,
                     runAs, log, true);
        if (!pid_) {
            error = std::string("cannot start postgres: ") + std::strerror(errno);
            return false;
        }
        std::string probe = "host=127.0.0.1 port=" + port + " dbname=postgres user=" + USER + " connect_timeout=2";
        auto deadline = Clock::now() + STARTTIMEOUT;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            if (PQping(probe.c_str()) == PQPING_OK) return true;
            if (Clock::now() > deadline) {
                stop();
                error = "postgres did not answer in time:\n" + tailOf(log);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // It ended by itself: try another port only when someone took this one.
        if (restarting || tailOf(log).find("Address already in use") == std::string::npos) break;
    }
    error = "postgres ended at start:\n" + tailOf(log);
    return false;
}

void TempPostgres::stop() {
    if (!pid_) return;
    // Fast shutdown: sessions still open (a store a test did not close) are ended.
    ::kill(pid_, SIGINT);
    int status = 0;
    if (!waitFor(pid_, STOPTIMEOUT, status)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = 0;
}

TempPostgres::~TempPostgres() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

std::string TempPostgres::url(const std::string& database) const {
    return "postgresql://" + std::string(USER) + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string TempPostgres::freshDatabase(const std::string& options) {
    std::string name = "test" + std::to_string(++databases_);
    execute(url("postgres"), "CREATE DATABASE " + name + " " + options);
    return url(name);
}

void TempPostgres::execute(const std::string& url, const std::string& sql) const {
    std::unique_ptr<PGconn, ConnectionCloser> conn(PQconnectdb(url.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect to " + url + ": " + PQerrorMessage(conn.get()));
    }
    // Set-up statements of the tests' own, several at once: not the stores' way.
    PGresult* result = PQexec(conn.get(), sql.c_str());
    ExecStatusType status = PQresultStatus(result);
    std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error("`" + sql + "` failed on " + url + ": " + message);
    }
}

void TempPostgres::crash() {
    if (!pid_) return;
    // Immediate shutdown: every process of the server exits at once, without a checkpoint and
    // without writing what it still holds; the next start recovers from the log on disk.
    ::kill(pid_, SIGQUIT);
    int status = 0;
    if (!waitFor(pid_, STOPTIMEOUT, status)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = 0;
}

bool TempPostgres::restart(std::string& error) {
    stop();
    return launch(error);
}

}  // namespace halvo::server
