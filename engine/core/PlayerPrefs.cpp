/*
 * Keeps typed preferences in memory and saves them as JSON from a background thread. Load fills
 * the map; getters and setters work on it under mutex_. Save turns the map into text and queues
 * it, and the writer thread puts it on disk, setting the dirty and load-failed flags again if that
 * fails. Two locks are involved: Save takes writerMutex_ while holding mutex_, so no code may take
 * them in the opposite order. The static PlayerPrefs calls forward to whichever store the current
 * world's slot holds.
 */
#include "engine/core/PlayerPrefs.h"

#include "engine/core/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/MalformedFile.h"
#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;

// Works on the short decimal text because widening 0.7f directly gives about 0.699999988, while
// reading "0.7" as a double gives a value that prints as 0.7. NaN and the infinities become
// strings, which FloatFromJson turns back.
nlohmann::ordered_json FloatToJson(float v) {
    if (std::isnan(v)) return "NaN"; // JSON has no spelling for these
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The shortest text that reads back as the same float, so the file shows 0.7, not 0.699999988.
    char buffer[32];
    // to_chars writes no terminating zero, so the end pointer marks where the text stops.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    double widened = v;
    std::from_chars(buffer, end, widened); // locale-free, unlike strtod
    return widened;
}

float FloatFromJson(const json& j) {
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        auto s = j.get<std::string>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    throw std::runtime_error("not a float");
}

} // namespace

PlayerPrefsStore::PlayerPrefsStore(std::string path) : path_(std::move(path)) {}

std::shared_ptr<PlayerPrefsStore> PlayerPrefsStore::OpenFile(const std::string& path) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<PlayerPrefsStore> store(new PlayerPrefsStore(path));
    store->Load();
    return store;
}

std::shared_ptr<PlayerPrefsStore> PlayerPrefsStore::InMemory() {
    return std::shared_ptr<PlayerPrefsStore>(new PlayerPrefsStore({}));
}

void PlayerPrefsStore::Load() {
    std::lock_guard lock(mutex_);
    values_.clear();
    dirty_ = false;
    loadFailed_ = false;
    std::error_code ec;
    // A missing file is a normal first run: the store is empty and loadFailed_ stays false, so
    // nothing is moved aside later.
    if (!fs::exists(path_, ec)) return;

    std::string problem;
    // Entries collect here and reach values_ only when the whole file is good; one bad entry
    // rejects them all.
    std::map<std::string, Value> loaded;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        problem = "it cannot be opened";
    } else {
        std::stringstream buffer;
        buffer << in.rdbuf();
        try {
            json root = json::parse(buffer.str());
            if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
                throw std::runtime_error("no \"values\" object");
            if (!root.contains("version") || root["version"] != kFormatVersion)
                throw std::runtime_error("unknown format version");
            for (auto& [key, entry] : root["values"].items()) {
                // An entry is an object with a single member whose key names the type, such as
                // {"int": 3}.
                if (!entry.is_object() || entry.size() != 1) throw std::runtime_error("bad entry \"" + key + "\"");
                auto member = *entry.items().begin();
                const std::string type = member.key();
                const json& v = member.value();
                if (type == "int" && v.is_number_integer()) {
                    // Read wide first so the range can be checked: 2147483648 is rejected rather
                    // than narrowed to another int.
                    auto i = v.get<long long>();
                    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
                        throw std::runtime_error("int out of range at \"" + key + "\"");
                    loaded[key] = static_cast<int>(i);
                } else if (type == "float") {
                    loaded[key] = FloatFromJson(v);
                } else if (type == "string" && v.is_string()) {
                    loaded[key] = v.get<std::string>();
                } else {
                    throw std::runtime_error("bad entry \"" + key + "\"");
                }
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    if (!problem.empty()) {
        // Makes the next Save write even with no changes, and move the old file aside first.
        loadFailed_ = true;
        Debug::LogWarning("PlayerPrefs: the file '" + path_ + "' is not readable (" + problem +
                          "); starting without preferences. The file is kept until the next save.");
        return;
    }
    values_ = std::move(loaded);
}

// T comes from the default value and picks the variant alternative; nothing is converted. After
// SetFloat("volume", 1.0f), GetInt("volume", 5) returns 5.
template <class T>
T PlayerPrefsStore::Get(const std::string& key, T defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

void PlayerPrefsStore::Set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // Variants are equal only when type and value both match, so replacing int 1 with float 1.0
    // still counts as a change.
    if (it != values_.end() && it->second == value) return; // nothing to write on the next save
    values_[key] = std::move(value);
    dirty_ = true;
}

float PlayerPrefsStore::GetFloat(const std::string& key, float defaultValue) const { return Get(key, defaultValue); }
int PlayerPrefsStore::GetInt(const std::string& key, int defaultValue) const { return Get(key, defaultValue); }
std::string PlayerPrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return Get(key, defaultValue);
}

void PlayerPrefsStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PlayerPrefsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PlayerPrefsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool PlayerPrefsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

void PlayerPrefsStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key)) dirty_ = true;
}

void PlayerPrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    // Tested before clear(), since afterwards the map is empty either way.
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

bool PlayerPrefsStore::loadFailed() const {
    std::lock_guard lock(mutex_);
    return loadFailed_;
}

// Holds mutex_ from reading the values until the snapshot is queued, so concurrent saves queue in
// the order they took their copies. True means the text was handed over, not that it is on disk;
// Flush tells that.
bool PlayerPrefsStore::Save() {
    std::lock_guard lock(mutex_);
    // An empty path marks an in-memory store.
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (!dirty_ && !loadFailed_) return true;

    // Each value is wrapped with its type name, the form Load expects: a float 0.7 under "volume"
    // becomes "volume": {"float": 0.7}.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) values[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&value)) values[key] = {{"float", FloatToJson(*f)}};
        else values[key] = {{"string", std::get<std::string>(value)}};
    }
    nlohmann::ordered_json root = {{"version", kFormatVersion}, {"values", values}};
    Write write;
    try {
        write.text = root.dump(2) + "\n";
    } catch (const json::exception& e) {
        // Text that is not UTF-8 cannot go into JSON.
        Debug::LogError("PlayerPrefs: cannot save '" + path_ + "': " + e.what());
        // Both flags are still as they were, so a later Save tries again.
        return false;
    }
    // The snapshot takes over the duty to move the file. Both flags are cleared before the write
    // has happened; WriteNow sets them again if it fails.
    write.moveAside = loadFailed_;
    loadFailed_ = false;
    dirty_ = false;
    Queue(std::move(write));
    return true;
}

void PlayerPrefsStore::Queue(Write write) {
    // Save has already cleared loadFailed_ for the snapshot being replaced, so the new one arrives
    // with moveAside false. Without carrying the old flag over, the unreadable file would be
    // overwritten instead of kept.
    std::lock_guard lock(writerMutex_);
    // A snapshot not yet started is replaced: the newest values are all that need writing.
    write.moveAside = write.moveAside || (pending_ && pending_->moveAside);
    pending_ = std::move(write);
    // The thread starts with the first queued write, so a store that never saves to disk has none.
    if (!writer_.joinable()) writer_ = std::thread([this] { RunWriter(); });
    writerWake_.notify_all();
}

void PlayerPrefsStore::RunWriter() {
    std::unique_lock lock(writerMutex_);
    for (;;) {
        writerWake_.wait(lock, [&] { return pending_ || stopping_; });
        // pending_ is tested rather than stopping_, so a snapshot queued before shutdown is still
        // written.
        if (!pending_) return; // stopping, with nothing left to write
        Write write = std::move(*pending_);
        pending_.reset();
        // Set before the lock is released; otherwise Flush could see pending_ empty during the
        // write and return early.
        writing_ = true;
        // Disk work runs unlocked so that Save can queue meanwhile, and because a failing WriteNow
        // takes mutex_, which Save may hold while waiting for writerMutex_.
        lock.unlock();
        const bool ok = WriteNow(write);
        lock.lock();
        writing_ = false;
        lastWriteFailed_ = !ok;
        // Flush callers wait on the same condition variable as the writer.
        writerWake_.notify_all();
    }
}

bool PlayerPrefsStore::WriteNow(const Write& write) {
    auto failed = [&](bool moveAsideStillDue) {
        // Nothing was lost: the values count as changed, so the next save tries again.
        std::lock_guard lock(mutex_);
        dirty_ = true;
        if (moveAsideStillDue) loadFailed_ = true;
        return false;
    };
    if (write.moveAside) {
        // The unreadable file may still matter to someone; it is moved aside, not lost.
        std::string why;
        if (!KeepMalformedFile(path_, why)) {
            Debug::LogError("PlayerPrefs: cannot save '" + path_ + "': the unreadable file " + why);
            // Stops before writing, because the unreadable file is still at path_ and would be
            // replaced.
            return failed(true);
        }
        Debug::LogWarning("PlayerPrefs: the unreadable file was kept as '" + MalformedFilePath(path_).string() + "'.");
    }
    std::string error;
    if (!WriteFileAtomically(path_, write.text, 0644, error)) {
        Debug::LogError("PlayerPrefs: cannot save '" + path_ + "': " + error);
        // Any move aside has already succeeded, so only the values are due again.
        return failed(false);
    }
    return true;
}

// Covers values handed over by Save, not later changes. With nothing queued it repeats the latest
// write's result, or returns true if there was none.
bool PlayerPrefsStore::Flush() {
    std::unique_lock lock(writerMutex_);
    writerWake_.wait(lock, [&] { return !pending_ && !writing_; });
    return !lastWriteFailed_;
}

// Does not call Save, so changes made since the last one are dropped.
PlayerPrefsStore::~PlayerPrefsStore() {
    {
        // The lock must be released before join(), since the writer needs it to wake up and
        // finish.
        std::lock_guard lock(writerMutex_);
        stopping_ = true;
    }
    writerWake_.notify_all();
    if (writer_.joinable()) writer_.join(); // writes what is still pending first
}

// ---- the current world's store

namespace {

struct PrefsSlot {
    std::mutex mutex;
    std::shared_ptr<PlayerPrefsStore> store;
};

// Returns a shared pointer, so a store replaced by SetStore during a call lives until that call
// ends.
std::shared_ptr<PlayerPrefsStore> CurrentStore() {
    auto& slot = WorldStatic<PrefsSlot>();
    std::lock_guard lock(slot.mutex);
    if (!slot.store) slot.store = PlayerPrefsStore::InMemory();
    return slot.store;
}

} // namespace

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return CurrentStore()->GetFloat(key, defaultValue);
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return CurrentStore()->GetInt(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return CurrentStore()->GetString(key, defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) { CurrentStore()->SetFloat(key, value); }
void PlayerPrefs::SetInt(const std::string& key, int value) { CurrentStore()->SetInt(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    CurrentStore()->SetString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) { return CurrentStore()->HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { CurrentStore()->DeleteKey(key); }
void PlayerPrefs::DeleteAll() { CurrentStore()->DeleteAll(); }
bool PlayerPrefs::Save() { return CurrentStore()->Save(); }
bool PlayerPrefs::Flush() { return CurrentStore()->Flush(); }

std::shared_ptr<PlayerPrefsStore> PlayerPrefs::Store() { return CurrentStore(); }

void PlayerPrefs::SetStore(std::shared_ptr<PlayerPrefsStore> store) {
    auto& slot = WorldStatic<PrefsSlot>();
    std::lock_guard lock(slot.mutex);
    // If this drops the last reference to the old store, its destructor waits here for queued
    // writes. Setting null makes the next use create an in-memory store.
    slot.store = std::move(store);
}

std::string PlayerPrefs::DefaultFilePath() { return (fs::path(Application::configPath()) / "prefs.json").string(); }

std::shared_ptr<PlayerPrefsStore> PlayerPrefs::UseFileStore(const std::string& path) {
    // The file is loaded before the slot changes, so other callers never see a half-loaded store.
    auto store = PlayerPrefsStore::OpenFile(path.empty() ? DefaultFilePath() : path);
    SetStore(store);
    return store;
}

std::shared_ptr<PlayerPrefsStore> PlayerPrefs::UseInMemoryStore() {
    auto store = PlayerPrefsStore::InMemory();
    SetStore(store);
    return store;
}

} // namespace engine
