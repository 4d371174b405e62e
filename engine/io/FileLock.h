#pragma once
// An advisory lock between processes (and between separate openers in one process), held
// for the life of the object: flock on "<path>", a file (made empty, 0600, when missing) or
// a folder. Only cooperating code that takes the same lock is kept out; nothing is read.
#include <string>

namespace engine {

class FileLock {
public:
    // Blocks until the lock is held; `locked()` is false (and `error()` says why) when the
    // lock file cannot be opened.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

} // namespace engine
