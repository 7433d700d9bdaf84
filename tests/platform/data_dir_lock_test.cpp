/*
 * Checks that a data directory has one holder at a time, within a process and between processes,
 * and that the hold ends with its holder. Each test works in a fresh temporary directory and
 * probes it with short-lived locks. Child processes report through pipes, so the parent probes
 * only after they have reached the wanted point.
 */
#include "platform/data_dir_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace halvo {
namespace {

namespace fs = std::filesystem;
using State = DataDirLock::State;

struct LockDir : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "halvo_lock_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary lock dies at the end of this statement, so a probe that succeeds gives the
    // lock straight back.
    State tryLock() const { return DataDirLock(dir.string()).state; }

    // A child process that takes the lock, says so through a pipe and waits to be killed.
    pid_t holdInAnotherProcess() {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            // Never destroyed: the child pauses until it is killed, so only the end of the process
            // can release the lock.
            DataDirLock lock(dir.string());
            char held = lock.state == State::held ? 'y' : 'n';
            if (::write(ready[1], &held, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char held = 0;
        // Blocks until the child has tried the lock. The parent's write end is closed first, so a
        // child that dies early gives end of file, not a hang.
        bool said = ::read(ready[0], &held, 1) == 1;
        ::close(ready[0]);
        EXPECT_TRUE(said && held == 'y');
        return child;
    }
    static void killAndWait(pid_t child) {
        ::kill(child, SIGKILL);
        // SIGKILL does not wait; once waitpid returns, the child has ended and its descriptors are
        // closed.
        int status = 0;
        ::waitpid(child, &status, 0);
    }
};

TEST_F(LockDir, OneHolderAtATimeInOneProcess) {
    auto first = std::make_unique<DataDirLock>(dir.string());
    EXPECT_EQ(first->state, State::held);
    EXPECT_TRUE(fs::exists(dir / DataDirLock::LOCKFILE));
    EXPECT_EQ(tryLock(), State::inUse);
    EXPECT_EQ(tryLock(), State::inUse) << "a refused holder leaves nothing behind that holds";
    first.reset();
    EXPECT_EQ(tryLock(), State::held);
}

TEST_F(LockDir, AnotherProcessHoldsItUntilItEndsHoweverItEnds) {
    pid_t child = holdInAnotherProcess();
    // Stops on -1, which kill would take as every process it may signal.
    ASSERT_GT(child, 0);
    EXPECT_EQ(tryLock(), State::inUse);
    killAndWait(child);
    EXPECT_EQ(tryLock(), State::held);
}

TEST_F(LockDir, AProgramTheHolderStartsDoesNotCarryItAway) {
    auto lock = std::make_unique<DataDirLock>(dir.string());
    ASSERT_EQ(lock->state, State::held);
    // As the browser would be: started by the game, and still running after it has quit.
    // The pipe closes when the child's exec closes what it was not meant to keep.
    int execed[2];
    ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(execed[1]);
    char c;
    // Zero bytes means end of file: the child's copy of the write end has closed.
    EXPECT_EQ(::read(execed[0], &c, 1), 0);
    ::close(execed[0]);
    // Released while the sleep still runs, so a descriptor it had inherited would show as inUse.
    lock.reset();
    EXPECT_EQ(tryLock(), State::held);
    killAndWait(child);
}

TEST_F(LockDir, ADirectoryThatIsNotThereIsAFailureNotAHolder) {
    DataDirLock lock((dir / "missing").string());
    EXPECT_EQ(lock.state, State::failed);
    EXPECT_NE(lock.why.find("missing"), std::string::npos) << lock.why;
}

}  // namespace
}  // namespace halvo
