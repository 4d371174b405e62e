/*
 * Keeps named secrets in a store that each world can choose. Credentials passes its calls to the
 * world's current store, which is a MemoryStore until SetStore or UseSystemStore puts another in
 * its place. FileStore holds no entries between calls: Read loads the JSON file, while Write and
 * Delete make the folder private, lock it, load, change the map and save it whole. The folder has
 * to come first because it is what gets locked.
 */
#include "engine/platform/CredentialStore.h"

#include "engine/core/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/FileLock.h"
#include "engine/io/MalformedFile.h"
#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace engine::platform {

namespace fs = std::filesystem;

namespace {

class MemoryStore final : public CredentialStore {
public:
    std::string Read(const std::string& key) override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        return it == values_.end() ? std::string{} : it->second;
    }
    bool Write(const std::string& key, const std::string& value) override {
        std::lock_guard lock(mutex_);
        values_[key] = value;
        return true;
    }
    bool Delete(const std::string& key) override {
        std::lock_guard lock(mutex_);
        values_.erase(key);
        return true;
    }
    const char* Kind() const override { return "memory"; }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

// The whole file is read for every call, and every change reads, changes and replaces it
// under a lock on the file's private folder that every store on the machine takes (the
// file itself is replaced, so it cannot carry the lock), so two runs of the game never
// overwrite each other's newer token with a stale copy.
class FileStore final : public CredentialStore {
public:
    explicit FileStore(fs::path path) : path_(std::move(path)) {}

    std::string Read(const std::string& key) override {
        // The folder lock is not taken here: a change replaces the file in one step, so a read
        // finds either the old contents or the new.
        std::lock_guard lock(mutex_);
        auto values = Load();
        auto it = values.find(key);
        return it == values.end() ? std::string{} : it->second;
    }
    bool Write(const std::string& key, const std::string& value) override {
        // mutex_ orders the threads that share this object; the folder lock below orders it
        // against other stores on the same file.
        std::lock_guard lock(mutex_);
        if (!MakePrivateFolder()) return false;
        FileLock between(LockPath());
        if (!between.locked()) return LockFailed(between);
        bool unreadable = false;
        // The load must come after the lock. If two games both loaded {a} and then added b and c,
        // the second save would write {a, c} and lose b.
        auto values = Load(&unreadable);
        // An unreadable file loads as an empty map, so saving over it would wipe its entries; it
        // has to be moved aside first.
        if (unreadable && !KeepUnreadable()) return false;
        values[key] = value;
        return Save(values);
    }
    bool Delete(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (!MakePrivateFolder()) return false;
        FileLock between(LockPath());
        if (!between.locked()) return LockFailed(between);
        auto values = Load();
        if (values.erase(key) == 0) return true;
        return Save(values);
    }
    const char* Kind() const override { return "file"; }

private:
    // `unreadable` is set when a file is there that cannot be read.
    std::map<std::string, std::string> Load(bool* unreadable = nullptr) {
        std::map<std::string, std::string> values;
        std::error_code ec;
        // Having no file yet is normal on a first run: the map is empty, nothing is logged and
        // `unreadable` stays false.
        if (!fs::exists(path_, ec)) return values;
        TightenModes();
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        try {
            auto j = nlohmann::json::parse(text.str());
            // at() throws when "entries" is missing, so valid JSON of another shape counts as
            // unreadable too. An entry that is not a string is skipped.
            for (auto& [k, v] : j.at("entries").items())
                if (v.is_string()) values[k] = v.get<std::string>();
        } catch (const std::exception&) {
            // The parser's message may quote the file's contents: say only where.
            Debug::LogWarning("The credential file " + path_.string() +
                              " cannot be read; its entries are missing until it is mended, and the next change keeps it as " +
                              MalformedFilePath(path_).string() + ".");
            values.clear();
            if (unreadable) *unreadable = true;
        }
        return values;
    }

    // A file that could not be read holds the only way back to an account: it is kept,
    // never replaced, and a change is refused while it cannot be moved aside.
    bool KeepUnreadable() {
        std::string why;
        if (!KeepMalformedFile(path_, why)) {
            Debug::LogWarning("The credential file " + path_.string() + " cannot be read and " + why +
                              "; it is left as it is.");
            return false;
        }
        Debug::LogWarning("The unreadable credential file was kept as " + MalformedFilePath(path_).string() +
                          "; a new one is started.");
        return true;
    }

    std::string LockPath() const {
        // A bare file name such as "credentials.json" has an empty parent path, which means the
        // working directory, hence ".".
        auto folder = path_.parent_path();
        return folder.empty() ? std::string(".") : folder.string();
    }
    bool LockFailed(const FileLock& lock) {
        Debug::LogWarning("The credential file cannot be locked: " + lock.error());
        return false;
    }

    bool Save(const std::map<std::string, std::string>& values) {
        nlohmann::json j;
        j["version"] = 1;
        // Set even when there are no entries, so that an empty map is saved as {} and not as a
        // missing member, which Load would reject.
        j["entries"] = nlohmann::json::object();
        for (auto& [k, v] : values) j["entries"][k] = v;
        std::string error;
        if (!WriteFileAtomically(path_, j.dump(), 0600, error)) {
            Debug::LogWarning("The credential file cannot be written: " + error);
            return false;
        }
        return true;
    }

    bool MakePrivateFolder() {
        fs::path folder = path_.parent_path();
        if (folder.empty()) return true;
        std::error_code ec;
        fs::create_directories(folder, ec);
        // create_directories reports no error for a folder that exists, so the chmod also runs on
        // old folders and closes one that was left open.
        if (ec || ::chmod(folder.c_str(), 0700) != 0) {
            Debug::LogWarning("The credential folder " + folder.string() + " cannot be made private.");
            return false;
        }
        return true;
    }

    // A file or folder someone else can read (copied in, or made by an older build) is
    // closed again before its secrets are used.
    void TightenModes() {
        struct stat st{};
        // 077 covers the group and other bits. A mode of 0644 leaves 044, so it is tightened; 0600
        // leaves 0 and nothing changes.
        if (::stat(path_.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            Debug::LogWarning("The credential file " + path_.string() + " was readable by others; it is now private.");
            ::chmod(path_.c_str(), 0600);
        }
        fs::path folder = path_.parent_path();
        if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    }

    std::mutex mutex_;
    fs::path path_;
};

// One per world. The mutex guards the pointer alone; MemoryStore and FileStore lock their own
// data.
struct CurrentStore {
    std::mutex mutex;
    std::shared_ptr<CredentialStore> store;
};

} // namespace

std::shared_ptr<CredentialStore> CredentialStore::InMemory() { return std::make_shared<MemoryStore>(); }

std::string CredentialStore::DefaultFilePath() {
    return (fs::path(Application::configPath()) / "private" / "credentials.json").string();
}

std::shared_ptr<CredentialStore> CredentialStore::OpenFile(const std::string& path) {
    return std::make_shared<FileStore>(path.empty() ? DefaultFilePath() : path);
}

std::shared_ptr<CredentialStore> CredentialStore::OpenSystem() {
    // The choice is made once, on this call: a store already handed out does not change when a
    // service appears later.
    if (auto store = OpenSecretService()) return store;
    return OpenFile();
}

std::string Credentials::Read(const std::string& key) { return Store()->Read(key); }
bool Credentials::Write(const std::string& key, const std::string& value) { return Store()->Write(key, value); }
bool Credentials::Delete(const std::string& key) { return Store()->Delete(key); }

std::shared_ptr<CredentialStore> Credentials::Store() {
    auto& current = WorldStatic<CurrentStore>();
    std::lock_guard lock(current.mutex);
    // Made on first use and kept, so later calls in the world read what earlier ones wrote.
    // Setting a null store leads back here, to a new and empty one.
    if (!current.store) current.store = CredentialStore::InMemory();
    // The caller shares ownership, so a store swapped out by SetStore lives until the calls
    // already using it end.
    return current.store;
}

void Credentials::SetStore(std::shared_ptr<CredentialStore> store) {
    auto& current = WorldStatic<CurrentStore>();
    std::lock_guard lock(current.mutex);
    current.store = std::move(store);
}

std::shared_ptr<CredentialStore> Credentials::UseSystemStore() {
    // Opened before SetStore takes the lock, so a slow open holds up no other caller.
    auto store = CredentialStore::OpenSystem();
    SetStore(store);
    return store;
}

} // namespace engine::platform
