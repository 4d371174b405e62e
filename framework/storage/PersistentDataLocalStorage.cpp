/*
 * Turns each file name into a confined absolute path, then works on it with file-system calls, and
 * ThrowIo maps errno values to engine exceptions. The synchronous methods and the task forms share
 * the same helpers and differ only in whether a token is passed. Reads gather the file in chunks
 * and, for text, hand the bytes to DecodeText. Writes fill, flush and close a new temporary before
 * the replace step sees it; the survival of the old content rests on that order.
 */
#include "framework/storage/PersistentDataLocalStorage.h"

#include "engine/core/Application.h"
#include "engine/base/Exceptions.h"
#include "framework/storage/TextDecoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace KestrumGames::LocalStorage {

namespace {

// The most bytes moved between two token checks, and the size of ReadAll's stack buffer.
constexpr size_t kChunk = 64 * 1024;

// A missing path and a refused access get their own exception types, whose messages leave out
// `what`; other codes keep it with the system's wording.
[[noreturn]] void ThrowIo(const std::string& what, const std::string& path, int error) {
    std::string text = what + " '" + path + "': " + std::strerror(error);
    if (error == ENOENT) throw engine::FileNotFoundException("Could not find file '" + path + "'.");
    if (error == EACCES || error == EPERM || error == EISDIR)
        throw engine::UnauthorizedAccessException("Access to the path '" + path + "' is denied.");
    throw engine::IOException(text);
}

// Owns one descriptor, -1 meaning none, and closes it on every exit, exceptions included. Copying
// is deleted because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, reporting the error a deferred write may only show here.
    int Close() {
        // Cleared before closing, so the destructor cannot close the number again after it may
        // have been reused.
        int fd = fd_;
        fd_ = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int fd_;
};

// A relative name that stays inside the root: no absolute path, no "..", no NUL.
bool IsConfined(const std::string& name, bool mustNameFile) {
    // c_str() ends at the first NUL, so such a name would open a different path from the one
    // checked.
    if (name.find('\0') != std::string::npos) return false;
    fs::path path(name);
    if (path.is_absolute() || path.has_root_path()) return false;
    // Whole segments are compared: "a..b" passes, while "a/../b" is refused even though it would
    // normalise to a plain name.
    for (const auto& part : path)
        if (part == "..") return false;
    if (!mustNameFile) return true;
    auto last = path.filename();
    return !name.empty() && !last.empty() && last != "." && name.back() != '/';
}

void ThrowIfCancelled(const engine::CancellationToken* token) {
    if (token) token->ThrowIfCancellationRequested();
}

Bytes ReadAll(const std::string& path, const engine::CancellationToken* token) {
    ThrowIfCancelled(token);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowIo("Cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) ThrowIo("Cannot read", path, errno);
    // Opening a folder read-only succeeds, so it is caught here and reported as denied access.
    if (S_ISDIR(info.st_mode)) ThrowIo("Cannot read", path, EISDIR);
    Bytes out;
    std::uint8_t buffer[kChunk];
    for (;;) {
        ThrowIfCancelled(token);
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        // Interrupted before any byte arrived; the retry passes the token check again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowIo("Cannot read", path, errno);
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void FlushFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) ThrowIo("Cannot open folder", folder.string(), errno);
    // EINVAL is accepted because some file systems cannot sync a folder.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) ThrowIo("Cannot flush folder", folder.string(), errno);
}

} // namespace

// Everything an operation needs, kept apart from the store so that a task can hold it alone. It
// stays unchanged once the constructor has stored it as const, so concurrent tasks read it without
// a lock.
struct PersistentDataLocalStorage::Core {
    std::string rootDir;
    ReplaceStep replace;

    // GetFileInfo / GetFullFilename: the confined absolute path of a name.
    std::string GetFullFilename(const std::string& fileName) const {
        if (!IsConfined(fileName, true))
            throw engine::ArgumentException("File name \"" + fileName + "\" must be a relative path inside " + rootDir,
                                            "file");
        return (fs::path(rootDir) / fileName).lexically_normal().string();
    }

    static void EnsureDirectoryExists(const std::string& file) {
        fs::path folder = fs::path(file).parent_path();
        if (folder.empty()) throw engine::ArgumentException("Directory for file " + file + " is invalid", "file");
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) ThrowIo("Cannot create folder", folder.string(), error.value());
    }

    // The first "{0}.bak{1}" that does not exist, created here so no other writer takes it.
    static std::string GetNextAvailableTempFilename(const std::string& originalFilePath, FileDescriptor& fd) {
        for (unsigned long long n = 0;; ++n) {
            std::string candidate = originalFilePath + ".bak" + std::to_string(n);
            // O_EXCL makes the existence test and the creation one step. If x.txt.bak0 is there,
            // open fails with EEXIST and x.txt.bak1 is tried; any other error ends the search,
            // which would otherwise loop forever in a read-only folder.
            int opened = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (opened >= 0) {
                fd.Reset(opened);
                return candidate;
            }
            if (errno != EEXIST) ThrowIo("Cannot create", candidate, errno);
        }
    }

    void Write(const std::string& fileName, const std::uint8_t* data, size_t size,
               const engine::CancellationToken* token) const {
        std::string target = GetFullFilename(fileName);
        EnsureDirectoryExists(target);
        FileDescriptor fd;
        std::string temp = GetNextAvailableTempFilename(target, fd);
        size_t written = 0;
        // The body runs at least once, so empty data still meets a token check and yields an empty
        // temporary. After an interrupted write, `continue` jumps to the loop condition, which
        // still holds because `written` has not moved. Without short writes, 150000 bytes go out
        // as 65536, 65536 and 18928.
        do {
            ThrowIfCancelled(token);
            size_t chunk = std::min(kChunk, size - written);
            ssize_t n = chunk ? ::write(fd.get(), data + written, chunk) : 0;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ThrowIo("Cannot write", temp, errno);
            written += static_cast<size_t>(n);
        } while (written < size);
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on incomplete content. The token is not tested from here on, so a cancellation after the
        // last chunk does not stop the replacement.
        if (::fsync(fd.get()) != 0) ThrowIo("Cannot flush", temp, errno);
        if (fd.Close() != 0) ThrowIo("Cannot close", temp, errno);
        replace(target, temp);
    }
};

PersistentDataLocalStorage::PersistentDataLocalStorage(const std::string& rootDir)
    : PersistentDataLocalStorage(rootDir, &PersistentDataLocalStorage::ReplaceFileWithTemp) {}

PersistentDataLocalStorage::PersistentDataLocalStorage(const std::string& rootDir, ReplaceStep replace) {
    if (!IsConfined(rootDir, false))
        throw engine::ArgumentException("Storage folder \"" + rootDir + "\" must be a relative path inside the data folder",
                                        "rootDir");
    fs::path root = engine::Application::persistentDataPath();
    if (!rootDir.empty()) root /= rootDir;
    auto core = std::make_shared<Core>();
    core->rootDir = fs::absolute(root).lexically_normal().string();
    // A null `replace` falls back to the real rename, so Write can call the step unchecked.
    core->replace = replace ? std::move(replace) : ReplaceStep(&PersistentDataLocalStorage::ReplaceFileWithTemp);
    core_ = std::move(core);
}

const std::string& PersistentDataLocalStorage::rootDir() const { return core_->rootDir; }

void PersistentDataLocalStorage::ReplaceFileWithTemp(const std::string& originalFilePath,
                                                     const std::string& tempFilePath) {
    // One step whether or not the target exists; no backup is kept.
    if (::rename(tempFilePath.c_str(), originalFilePath.c_str()) != 0) {
        // Saved first, because building the message may change errno.
        int error = errno;
        throw engine::IOException("Cannot replace '" + originalFilePath + "' with '" + tempFilePath +
                                  "': " + std::strerror(error));
    }
    // A failure here is raised although the target already has the new content.
    FlushFolder(fs::path(originalFilePath).parent_path());
}

bool PersistentDataLocalStorage::Exists(const std::string& fileName) {
    std::error_code error;
    // The error_code overload turns a failed lookup into false, and a folder gives false too; an
    // unconfined name still throws.
    return fs::is_regular_file(core_->GetFullFilename(fileName), error);
}

std::string PersistentDataLocalStorage::ReadText(const std::string& fileName) {
    auto bytes = ReadAll(core_->GetFullFilename(fileName), nullptr);
    return Storage::detail::DecodeText(bytes.data(), bytes.size());
}

Bytes PersistentDataLocalStorage::ReadBytes(const std::string& fileName) {
    return ReadAll(core_->GetFullFilename(fileName), nullptr);
}

void PersistentDataLocalStorage::WriteText(const std::string& fileName, const std::string& text) {
    core_->Write(fileName, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr);
}

void PersistentDataLocalStorage::WriteBytes(const std::string& fileName, const Bytes& bytes) {
    core_->Write(fileName, bytes.data(), bytes.size(), nullptr);
}

void PersistentDataLocalStorage::Delete(const std::string& fileName) {
    std::string path = core_->GetFullFilename(fileName);
    // ENOENT also covers a missing parent folder. unlink does not remove folders, so naming one
    // raises.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowIo("Cannot delete", path, errno);
}

engine::Task<std::string> PersistentDataLocalStorage::ReadTextAsync(const std::string& fileName,
                                                                    engine::CancellationToken token) {
    // The captures are copies because the caller's references may be gone when the task runs. The
    // name is checked inside the body, so a bad one fails the task, not this call. `&token` points
    // at the closure's own copy.
    return engine::Task<>::Run([core = core_, fileName, token] {
        auto bytes = ReadAll(core->GetFullFilename(fileName), &token);
        return Storage::detail::DecodeText(bytes.data(), bytes.size());
    });
}

engine::Task<Bytes> PersistentDataLocalStorage::ReadBytesAsync(const std::string& fileName,
                                                               engine::CancellationToken token) {
    return engine::Task<>::Run([core = core_, fileName, token] { return ReadAll(core->GetFullFilename(fileName), &token); });
}

engine::Task<> PersistentDataLocalStorage::WriteTextAsync(const std::string& fileName, const std::string& text,
                                                          engine::CancellationToken token) {
    // `text` is copied as well, so the caller may change or free it once this returns.
    return engine::Task<>::Run([core = core_, fileName, text, token] {
        core->Write(fileName, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &token);
    });
}

engine::Task<> PersistentDataLocalStorage::WriteBytesAsync(const std::string& fileName, const Bytes& bytes,
                                                           engine::CancellationToken token) {
    return engine::Task<>::Run(
        [core = core_, fileName, bytes, token] { core->Write(fileName, bytes.data(), bytes.size(), &token); });
}

} // namespace KestrumGames::LocalStorage
