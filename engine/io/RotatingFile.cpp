/*
 * Appends lines to a stream while counting bytes, and shifts numbered files once the count reaches
 * the limit. Open and Rotate share OpenStream, so a fresh file after a rotation gets the same mode
 * as the first.
 */
#include "engine/io/RotatingFile.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool RotatingFile::Open(const std::string& path, bool truncate, unsigned mode) {
    Close();
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    path_ = path;
    mode_ = mode;
    if (!OpenStream(truncate)) {
        path_.clear();
        return false;
    }
    // Appending counts what the file already holds, so the limit covers earlier runs too.
    bytes_ = truncate ? 0 : static_cast<size_t>(std::filesystem::file_size(path, ec));
    if (ec) bytes_ = 0;
    return true;
}

// The file is made with its mode before the stream opens it, so it is never readable wider.
bool RotatingFile::OpenStream(bool truncate) {
    if (mode_ != 0) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode_));
        if (fd < 0) return false;
        // The mode given to open applies only to a new file and is cut by the umask; fchmod sets
        // it exactly.
        bool ok = ::fchmod(fd, static_cast<mode_t>(mode_)) == 0;
        ::close(fd);
        if (!ok) return false;
    }
    file_.clear();
    file_.open(path_, std::ios::out | (truncate ? std::ios::trunc : std::ios::app));
    return file_.is_open();
}

void RotatingFile::Close() {
    if (file_.is_open()) file_.close();
    path_.clear();
    bytes_ = 0;
}

void RotatingFile::SetRotation(size_t maxBytes, int keep) {
    maxBytes_ = maxBytes;
    keep_ = keep < 1 ? 1 : keep;
}

void RotatingFile::WriteLine(std::string_view line) {
    if (!file_.is_open()) return;
    file_ << line << '\n';
    file_.flush();
    bytes_ += line.size() + 1;
    if (maxBytes_ > 0 && bytes_ >= maxBytes_) Rotate();
}

void RotatingFile::Rotate() {
    namespace fs = std::filesystem;
    file_.close();
    std::error_code ec;
    const auto name = [&](int k) { return fs::path(path_ + "." + std::to_string(k)); };
    fs::remove(name(keep_), ec);
    // Highest number first, so no rename overwrites a file still to be moved: with keep 3, ".2"
    // becomes ".3", then ".1" becomes ".2".
    for (int k = keep_ - 1; k >= 1; --k) fs::rename(name(k), name(k + 1), ec);
    fs::rename(path_, name(1), ec);
    OpenStream(true);
    bytes_ = 0;
}

} // namespace engine
