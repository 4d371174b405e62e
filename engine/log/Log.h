#pragma once
// The engine's log: info, warning, error and exception lines, an optional context
// object, and pluggable sinks (the console, a log file, a capture for tests).
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Object;

enum class LogType { Log, Warning, Error, Exception };

enum class LogFileMode { Append, Truncate };

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    // The object the line is about; only valid while that object lives.
    const Object* context = nullptr;
    // Filled from `context` when the line is written, so they stay readable after it goes.
    std::string contextName{};
    int contextInstanceId = 0;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

class Debug {
public:
    static void Log(const std::string& message, const Object* context = nullptr);
    static void LogWarning(const std::string& message, const Object* context = nullptr);
    static void LogError(const std::string& message, const Object* context = nullptr);
    static void LogException(const std::exception& e, const Object* context = nullptr);
    static void LogException(std::exception_ptr e, const Object* context = nullptr);

    static void Write(LogEntry entry);
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The console sink writes to stderr; tests turn it off to keep output short.
    static void SetConsoleEnabled(bool enabled);
    // Appends every line to `path` (created with its folder); empty closes it.
    static bool OpenLogFile(const std::string& path);
    static bool OpenLogFile(const std::string& path, LogFileMode mode);
    // The open log file's path, empty when none is open.
    static std::string LogFilePath();
    // Once the open file passes `maxBytes`, it moves to "<path>.1" (older ones to ".2" … up to
    // `keep`, the oldest dropped) and a new file starts. 0 bytes: never (the default).
    static void SetLogFileRotation(size_t maxBytes, int keep);

    // Names a line's context object. The object model sits above the log and installs it;
    // until then lines keep their context pointer without a name.
    using ContextNamer = void (*)(const Object& context, std::string& name, int& instanceId);
    static void SetContextNamer(ContextNamer namer);
};

const char* LogTypeName(LogType type);

// Collects every entry while it lives; used by tests to assert on log lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages(LogType type) const;
    // True when some entry of `type` contains `text`.
    bool Contains(LogType type, const std::string& text) const;
    // The same, for entries whose context object had this name.
    bool ContainsWithContext(LogType type, const std::string& text, const std::string& contextName) const;
    size_t Count(LogType type) const;
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
};

} // namespace engine
