#include "platform/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace halvo {

DataDirLock::DataDirLock(const std::string& dataDir) {
    std::string path = (std::filesystem::path(dataDir) / LOCKFILE).string();
    // Close-on-exec: a program the game starts (the browser) must not carry the lock away
    // with it and keep holding it after the game has quit.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        why = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state = State::held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        state = State::inUse;
    } else {
        why = "cannot lock " + path + ": " + std::strerror(errno);
    }
    ::close(fd_);
    fd_ = -1;
}

DataDirLock::~DataDirLock() {
    // Closing the file lets go of the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace halvo
