/*
 * Writes text to a temporary file next to the target and renames it into place. The order is what
 * protects the data: write, flush, close, rename, then flush the folder. A failure before or at
 * the rename deletes the temporary and reports the first error.
 */
#include "engine/io/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {
// Reads errno, so it must be called before another system call can overwrite it.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }
} // namespace

bool WriteFileAtomically(const fs::path& target, std::string_view text, mode_t mode, std::string& error) {
    static std::atomic<unsigned> counter{0};
    fs::path folder = target.parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder: " + ec.message();
        return false;
    }
    fs::path temp = target;
    // The process id separates processes and the atomic counter separates threads and repeated
    // calls; O_EXCL refuses a name that already exists.
    temp += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = SystemError("cannot create " + temp.string());
        return false;
    }
    const char* data = text.data();
    size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = SystemError("cannot write " + temp.string());
            ok = false;
            break;
        }
        // A write may take only part of the data: if 4 of 10 bytes go out, the next round sends
        // the other 6.
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        error = SystemError("cannot flush " + temp.string());
        ok = false;
    }
    // The file is closed even after an earlier failure, whose message is then kept.
    if (::close(fd) != 0 && ok) {
        error = SystemError("cannot close " + temp.string());
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        error = SystemError("cannot replace " + target.string());
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is flushed.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures from here on are ignored, as the target already has the new text.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}


} // namespace engine
