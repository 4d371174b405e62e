#pragma once
// Keeps a flood of one kind of log line from filling the disk. Each kind (a short key such as
// "refused rpc") lets `burst` lines through per window; the rest are counted, and the first line
// of that kind after the window — or Flush — first writes "<key>: … and N more in the last
// second". The clock is injected so tests step it. At most `maxKinds` kinds are tracked; lines of
// further kinds share one "other" kind, so a peer inventing keys cannot grow memory.
#include "engine/log/Log.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class LogLimiter {
public:
    using Clock = std::function<double()>; // seconds, any origin, never going back

    struct Options {
        int burst = 5;
        double window = 1.0;
        size_t maxKinds = 64;
    };

    explicit LogLimiter(Clock clock);
    LogLimiter(Clock clock, Options options);

    // Writes `message` with `type` unless this window's burst of `key` is used up.
    // Returns whether the line was written.
    bool Write(LogType type, std::string_view key, const std::string& message, const Object* context = nullptr);
    bool Warn(std::string_view key, const std::string& message) { return Write(LogType::Warning, key, message); }
    // A warning whose kind is its text before the first detail (a digit, quote, bracket,
    // parenthesis, colon or brace) after a leading "Source: " tag: "Runner: refused state for
    // unknown object 12" is of kind "Runner: refused state for unknown object ".
    bool WarnOfKind(const std::string& message, const Object* context = nullptr);

    // Writes the summaries of every kind that held lines back, and starts new windows.
    void Flush();

    // Lines held back since the limiter was made (written summaries included).
    size_t suppressedTotal() const { return suppressedTotal_; }

private:
    struct Kind {
        double windowStart = 0;
        int written = 0;
        size_t held = 0;
        LogType type = LogType::Log;
    };
    Kind& KindFor(std::string_view key, std::string& name);
    void Summarize(const std::string& key, Kind& kind);

    Clock clock_;
    Options options_;
    std::map<std::string, Kind, std::less<>> kinds_;
    size_t suppressedTotal_ = 0;
};

} // namespace engine
