#include "engine/io/RotatingFile.h"

#include <filesystem>

namespace engine {

bool RotatingFile::Open(const std::string& path, bool truncate) {
    Close();
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    file_.clear();
    file_.open(path, std::ios::out | (truncate ? std::ios::trunc : std::ios::app));
    if (!file_.is_open()) return false;
    path_ = path;
    bytes_ = truncate ? 0 : static_cast<size_t>(std::filesystem::file_size(path, ec));
    if (ec) bytes_ = 0;
    return true;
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
    for (int k = keep_ - 1; k >= 1; --k) fs::rename(name(k), name(k + 1), ec);
    fs::rename(path_, name(1), ec);
    file_.clear();
    file_.open(path_, std::ios::out | std::ios::trunc);
    bytes_ = 0;
}

} // namespace engine
