/*
 * Sends log entries to stderr, to an optional file that rotates by size, and to registered sinks.
 * The Log functions all build a LogEntry and pass it to Write, which does console and file output
 * under one process-wide lock and calls the sinks after releasing it. LogCapture is such a sink
 * with a scope: it registers itself when constructed, stores the entries it receives and
 * unregisters when destroyed.
 */
#include "engine/core/Log.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Settings and outputs shared by all threads; `mutex` must be held to touch them.
struct LogState {
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    std::ofstream file;
    std::string filePath;
    // 0 turns rotation off.
    size_t rotateBytes = 0;
    int rotateKeep = 1;
    // Running estimate of the current file's size, which spares asking the file system on each
    // write.
    size_t fileBytes = 0;
};

// Moves the current file into the numbered backups and starts an empty one; the caller holds the
// lock. With rotateKeep = 3, ".3" is deleted, ".2" becomes ".3", ".1" becomes ".2" and the log
// becomes ".1".
void Rotate(LogState& s) {
    s.file.close();
    namespace fs = std::filesystem;
    // Errors are collected and ignored, since the older backups don't exist until enough rotations
    // have happened.
    std::error_code ec;
    const auto name = [&](int k) { return fs::path(s.filePath + "." + std::to_string(k)); };
    fs::remove(name(s.rotateKeep), ec);
    // Runs from the oldest down, so each target name is already free; upwards, ".1" would land on
    // ".2" before that had moved.
    for (int k = s.rotateKeep - 1; k >= 1; --k) fs::rename(name(k), name(k + 1), ec);
    fs::rename(s.filePath, name(1), ec);
    s.file.clear();
    s.file.open(s.filePath, std::ios::out | std::ios::trunc);
    s.fileBytes = 0;
}

LogState& State() {
    static LogState* state = new LogState(); // never destroyed: logging may happen during exit
    return *state;
}

} // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
    }
    // Reached only for a value outside the enumeration.
    return "Log";
}

void Debug::Write(LogEntry entry) {
    // Name and id are taken now, because a sink may keep the entry longer than the object lives.
    // Values the caller already supplied are left alone.
    if (entry.context && entry.contextName.empty() && entry.contextInstanceId == 0) {
        entry.contextName = entry.context->name();
        entry.contextInstanceId = entry.context->GetInstanceID();
    }
    auto& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Sinks are called from this copy without the lock, so a slow sink doesn't block other
        // threads' logging. The shared pointers keep a sink alive if it is removed meanwhile,
        // though it may still get this entry.
        sinks = s.sinks;
        const char* prefix = entry.type == LogType::Log ? "" : LogTypeName(entry.type);
        if (s.console) std::fprintf(stderr, "%s%s%s\n", prefix, *prefix ? ": " : "", entry.message.c_str());
        if (s.file.is_open()) {
            s.file << "[" << LogTypeName(entry.type) << "] " << entry.message << '\n';
            // Flushed per entry, so lines aren't left in the stream's buffer if the process ends
            // abruptly.
            s.file.flush();
            s.fileBytes += std::char_traits<char>::length(LogTypeName(entry.type)) + 3 + entry.message.size();
            // Checked after writing, so an entry is never split between files and one file may
            // exceed the limit by its last entry.
            if (s.rotateBytes > 0 && s.fileBytes >= s.rotateBytes) Rotate(s);
        }
    }
    for (auto& sink : sinks) sink->Write(entry);
}

void Debug::Log(const std::string& message, const Object* context) { Write({LogType::Log, message, context}); }
void Debug::LogWarning(const std::string& message, const Object* context) {
    Write({LogType::Warning, message, context});
}
void Debug::LogError(const std::string& message, const Object* context) { Write({LogType::Error, message, context}); }
void Debug::LogException(const std::exception& e, const Object* context) {
    Write({LogType::Exception, DescribeException(e), context});
}
void Debug::LogException(std::exception_ptr e, const Object* context) {
    Write({LogType::Exception, DescribeException(e), context});
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Drops every registration of this sink; one added twice gets each entry twice until then.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Debug::SetConsoleEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
}

bool Debug::OpenLogFile(const std::string& path) { return OpenLogFile(path, LogFileMode::Append); }

bool Debug::OpenLogFile(const std::string& path, LogFileMode mode) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.file.clear();
    s.filePath.clear();
    // An empty path just closes the current file and counts as success.
    if (path.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    s.file.open(path, std::ios::out | (mode == LogFileMode::Truncate ? std::ios::trunc : std::ios::app));
    // Recorded only when the open worked, so LogFilePath is empty after a failure.
    if (s.file.is_open()) s.filePath = path;
    s.fileBytes = 0;
    // Existing content counts towards rotation: appending to a 900-byte file with a limit of 1000
    // leaves about 100 bytes.
    if (mode == LogFileMode::Append) s.fileBytes = static_cast<size_t>(std::filesystem::file_size(path, ec));
    // A failed file_size returns the largest possible value, which would trigger rotation on the
    // next write.
    if (ec) s.fileBytes = 0;
    return s.file.is_open();
}

void Debug::SetLogFileRotation(size_t maxBytes, int keep) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.rotateBytes = maxBytes;
    // At least one backup, since Rotate always moves the log to ".1".
    s.rotateKeep = keep < 1 ? 1 : keep;
}

std::string Debug::LogFilePath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.filePath;
}

struct LogCapture::Sink : LogSink {
    // Needed besides the logger's own lock, because Write calls sinks without holding that one and
    // several threads may arrive together.
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
    void Write(const LogEntry& entry) override {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Debug::AddSink(sink_); }
LogCapture::~LogCapture() { Debug::RemoveSink(sink_); }

// Returns a copy, so callers can go through it while other threads keep logging.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->entries;
}

std::vector<std::string> LogCapture::Messages(LogType type) const {
    std::vector<std::string> out;
    for (auto& e : Entries())
        if (e.type == type) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(LogType type, const std::string& text) const {
    // Plain case-sensitive substring search; an empty `text` matches any message of that type.
    for (auto& m : Messages(type))
        if (m.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::ContainsWithContext(LogType type, const std::string& text, const std::string& contextName) const {
    for (auto& e : Entries())
        if (e.type == type && e.context && e.contextName == contextName && e.message.find(text) != std::string::npos)
            return true;
    return false;
}

size_t LogCapture::Count(LogType type) const { return Messages(type).size(); }

void LogCapture::Clear() {
    std::lock_guard lock(sink_->mutex);
    sink_->entries.clear();
}

} // namespace engine
