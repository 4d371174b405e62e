#pragma once
// Files under the persistent data folder (or a sub-folder of it).
//
// Names are relative to the root and may hold sub-folders; a name that is absolute,
// holds a ".." segment or a NUL, or names no file (empty, ending in "/" or ".") is an
// ArgumentException: a name, even one built from outside data, never reaches a file
// outside the root.
//
// A write creates a fresh temporary next to the target, named "{0}.bak{1}" with the
// first free number (created exclusively, so two writers never share one), writes
// and flushes it to the disk, renames it over the target and flushes the folder. A
// crash or failure before the rename leaves the previous content intact and the
// temporary behind; later writes skip it. Every failure is raised (or fails the task).
//
// The task forms run on the thread pool and test their token between chunks; a
// cancelled write leaves its partial temporary. Two writes of one file must not
// overlap (the later rename wins).
#include "framework/storage/ILocalStorage.h"

#include <functional>
#include <memory>

namespace KestrumGames::LocalStorage {

class PersistentDataLocalStorage : public ILocalStorage {
public:
    // Root: the persistent data folder, or `rootDir` inside it. Created by the first write.
    explicit PersistentDataLocalStorage(const std::string& rootDir = {});

    bool Exists(const std::string& fileName) override;
    std::string ReadText(const std::string& fileName) override;
    Bytes ReadBytes(const std::string& fileName) override;
    void WriteText(const std::string& fileName, const std::string& text) override;
    void WriteBytes(const std::string& fileName, const Bytes& bytes) override;
    void Delete(const std::string& fileName) override;
    engine::Task<std::string> ReadTextAsync(const std::string& fileName, engine::CancellationToken token = {}) override;
    engine::Task<Bytes> ReadBytesAsync(const std::string& fileName, engine::CancellationToken token = {}) override;
    engine::Task<> WriteTextAsync(const std::string& fileName, const std::string& text,
                                  engine::CancellationToken token = {}) override;
    engine::Task<> WriteBytesAsync(const std::string& fileName, const Bytes& bytes,
                                   engine::CancellationToken token = {}) override;

    // The absolute root folder.
    const std::string& rootDir() const;

    // The last step of a write: puts the temporary in place of the target.
    using ReplaceStep = std::function<void(const std::string& originalFilePath, const std::string& tempFilePath)>;

protected:
    // `replace` stands in for the rename (tests stop a write between the two steps with it);
    // it receives the real step's arguments and may call ReplaceFileWithTemp itself.
    PersistentDataLocalStorage(const std::string& rootDir, ReplaceStep replace);

public:
    // Renames the temporary over the target (or to the target's name) and flushes the folder.
    static void ReplaceFileWithTemp(const std::string& originalFilePath, const std::string& tempFilePath);

private:
    struct Core;
    // Shared with running tasks, which may outlive the store.
    std::shared_ptr<const Core> core_;
};

} // namespace KestrumGames::LocalStorage
