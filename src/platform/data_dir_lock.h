#pragma once
// A hold on a data directory for as long as the object lives, so that two copies of the game
// never write the same stores over each other: the first copy takes it, a second one finds
// it taken and keeps its hands off the files. It is an flock on a file in the directory, so
// the system lets go of it when the holder's process ends, however it ends.

#include <string>

namespace halvo {

class DataDirLock {
public:
    // The file the lock is taken on. It stays in the directory: removing it would let a
    // second copy lock a new file while the first still holds the old one.
    static constexpr const char* LOCKFILE = "halvo.lock";

    enum class State {
        held,    // this holder has the directory
        inUse,   // another holder has it (another copy of the game, most likely)
        failed,  // the lock could not be tried: no file, or no locks on this file system
    };

    // Tries to take the lock on `dataDir` at once, without waiting.
    explicit DataDirLock(const std::string& dataDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state = State::failed;
    std::string why;  // for `failed`, what went wrong

private:
    int fd_ = -1;
};

}  // namespace halvo
