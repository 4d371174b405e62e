/*
 * Passes each message to stderr, a log file and the registered sinks. The logging calls build an
 * entry and hand it to Write, which reads outputs and settings from one process-wide state under a
 * mutex. LogCapture registers a sink of its own for as long as it lives and answers its queries
 * from copies of the collected entries.
 */
#include "engine/log/Log.h"

#include "engine/base/Exceptions.h"
#include "engine/io/RotatingFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    // Recursive, so code running under the lock can log from the same thread without blocking
    // itself.
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool console = true;
    RotatingFile file;
};

// Atomic because Write reads it before taking the state's mutex. While it is null, entries keep
// the context name they came with.
std::atomic<Debug::ContextNamer> contextNamer{nullptr};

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
    return "Log";
}

void Debug::Write(LogEntry entry) {
    // The namer is asked only when the entry has neither a name nor an id, so values supplied by
    // the caller are kept.
    if (entry.context && entry.contextName.empty() && entry.contextInstanceId == 0) {
        if (auto namer = contextNamer.load()) namer(*entry.context, entry.contextName, entry.contextInstanceId);
    }
    auto& s = State();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Sinks are called from this copy after the lock is released, so they may log or change
        // the sink list themselves. The shared pointers keep them alive; a sink removed meanwhile
        // by another thread can still receive this entry.
        sinks = s.sinks;
        // On the console a plain message stands alone and others read "Warning: text"; the file
        // marks every type, as in "[Log] text".
        const char* prefix = entry.type == LogType::Log ? "" : LogTypeName(entry.type);
        if (s.console) std::fprintf(stderr, "%s%s%s\n", prefix, *prefix ? ": " : "", entry.message.c_str());
        if (s.file.IsOpen()) s.file.WriteLine(std::string("[") + LogTypeName(entry.type) + "] " + entry.message);
    }
    for (auto& sink : sinks) sink->Write(entry);
}

void Debug::SetContextNamer(ContextNamer namer) { contextNamer.store(namer); }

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
    // Drops every registration of the sink, also when it was added twice; an unknown one changes
    // nothing.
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
    // The old file is closed first, so an empty path simply ends file logging and counts as
    // success.
    s.file.Close();
    if (path.empty()) return true;
    return s.file.Open(path, mode == LogFileMode::Truncate);
}

std::string Debug::LogFilePath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.file.Path();
}

void Debug::SetLogFileRotation(size_t maxBytes, int keep) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.SetRotation(maxBytes, keep);
}

struct LogCapture::Sink : LogSink {
    // A separate mutex is needed because the logger calls Write outside its own lock, possibly
    // from several threads at once.
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
    void Write(const LogEntry& entry) override {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Debug::AddSink(sink_); }
// The logger shares ownership of the sink, so without this it would go on collecting entries after
// the capture is gone.
LogCapture::~LogCapture() { Debug::RemoveSink(sink_); }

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
    for (auto& m : Messages(type))
        if (m.find(text) != std::string::npos) return true;
    return false;
}

// Compares the name stored when the entry was logged. The context pointer is only tested for null,
// so its object need not exist any more.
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
