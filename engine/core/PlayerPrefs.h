#pragma once
// The player-preferences store: small named int, float and text values kept between
// runs. Each world has its own store (peers in one test process do not share);
// a fresh world starts with an in-memory store, and the game's start-up points its
// world at the file with PlayerPrefs::UseFileStore().
//
// A file store keeps every value in one JSON file, written whole through a temporary
// in the same folder that replaces the file in one rename, with the file and the folder
// flushed to disk. Save only takes a copy of the values: the store's writer thread does
// the disk work off the frame, and saves made while it is busy fold into one write of the
// latest values. A file that cannot be read is reported as a warning and the store starts
// empty; the file stays as it is until the next write, which first moves it aside to
// "<name>.malformed".
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace engine {

class PlayerPrefsStore {
public:
    // Reads `path` now when it exists.
    static std::shared_ptr<PlayerPrefsStore> OpenFile(const std::string& path);
    // Never touches a file; Save does nothing.
    static std::shared_ptr<PlayerPrefsStore> InMemory();

    // A key holding a value of another type gives the default.
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;

    // Setting replaces the key's value whatever its type was.
    void SetFloat(const std::string& key, float value);
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    ~PlayerPrefsStore();
    PlayerPrefsStore(const PlayerPrefsStore&) = delete;
    PlayerPrefsStore& operator=(const PlayerPrefsStore&) = delete;

    // Hands the values to the writer when something changed since the last load or save.
    // False (and an error in the log) when they cannot be written at all (text that is not
    // UTF-8). A write that fails later is logged as an error, the values stay and count as
    // changed, and Flush answers false.
    bool Save();
    // Waits until every save handed over so far is on disk. False when the latest write
    // failed. The store flushes when it goes, so nothing saved is lost on quit.
    bool Flush();

    // The file's path; empty for an in-memory store.
    const std::string& path() const { return path_; }
    // True when the file existed but could not be read at open.
    bool loadFailed() const;

private:
    using Value = std::variant<int, float, std::string>;
    explicit PlayerPrefsStore(std::string path);
    void Load();
    template <class T>
    T Get(const std::string& key, T defaultValue) const;
    void Set(const std::string& key, Value value);

    // A snapshot for the writer; moveAside: the unreadable file goes first.
    struct Write {
        std::string text;
        bool moveAside = false;
    };
    void Queue(Write write);
    void RunWriter();
    bool WriteNow(const Write& write);

    mutable std::mutex mutex_;
    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool loadFailed_ = false;

    // The writer's side, under writerMutex_; the writer never holds it while it takes mutex_.
    std::mutex writerMutex_;
    std::condition_variable writerWake_;
    std::optional<Write> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    bool lastWriteFailed_ = false;
    std::thread writer_;
};

// The current world's store, with the engine's static spelling.
class PlayerPrefs {
public:
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetFloat(const std::string& key, float value);
    static void SetInt(const std::string& key, int value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static bool Save();
    static bool Flush();

    // The current world's store (an in-memory one is made when none was set).
    static std::shared_ptr<PlayerPrefsStore> Store();
    static void SetStore(std::shared_ptr<PlayerPrefsStore> store);
    // Points the current world at the file `path`, by default "<configPath>/prefs.json".
    static std::shared_ptr<PlayerPrefsStore> UseFileStore(const std::string& path = {});
    static std::shared_ptr<PlayerPrefsStore> UseInMemoryStore();
    static std::string DefaultFilePath();
};

} // namespace engine
