/*
 * Rate-limits log lines by kind, without a timer: an expired window closes only when another line
 * of that kind arrives or Flush runs. Write finds the kind's record, lets Summarize close an
 * expired window, then passes the line to Debug::Write or counts it as held.
 */
#include "engine/log/LogLimiter.h"

#include "engine/text/FormatNumber.h"

#include <cctype>
#include <utility>

namespace engine {
namespace {
constexpr std::string_view kOtherKind = "other";
}

LogLimiter::LogLimiter(Clock clock) : LogLimiter(std::move(clock), Options{}) {}

LogLimiter::LogLimiter(Clock clock, Options options) : clock_(std::move(clock)), options_(options) {
    // A burst of 0 holds back every line, leaving only the summaries.
    if (options_.burst < 0) options_.burst = 0;
    if (options_.maxKinds < 1) options_.maxKinds = 1;
}

LogLimiter::Kind& LogLimiter::KindFor(std::string_view key, std::string& name) {
    auto it = kinds_.find(key);
    if (it == kinds_.end()) {
        // The last slot is kept for the shared kind.
        if (kinds_.size() + 1 >= options_.maxKinds && key != kOtherKind) key = kOtherKind;
        it = kinds_.find(key);
        if (it == kinds_.end()) it = kinds_.emplace(std::string(key), Kind{clock_(), 0, 0, LogType::Log}).first;
    }
    name = it->first;
    return it->second;
}

void LogLimiter::Summarize(const std::string& key, Kind& kind) {
    if (kind.held > 0) {
        Debug::Write({kind.type, key + ": \u2026 and " + ToString(static_cast<unsigned long long>(kind.held), "N0", NumberFormatInfo::InvariantInfo()) +
                                     " more in the last second"});
    }
    kind.held = 0;
    kind.written = 0;
    kind.windowStart = clock_();
}

bool LogLimiter::WarnOfKind(const std::string& message, const Object* context) {
    // A leading "Source: " tag is part of the kind, not its first detail.
    size_t start = 0;
    while (start < message.size() && std::isalpha(static_cast<unsigned char>(message[start]))) ++start;
    // Untagged text restarts at 0. Without skipping the tag, its colon would end the search below,
    // and "Runner: a" and "Runner: b" would both become kind "Runner".
    start = message.compare(start, 2, ": ") == 0 ? start + 2 : 0;
    const size_t cut = message.find_first_of("0123456789['\"({:", start);
    return Write(LogType::Warning, std::string_view(message).substr(0, cut), message, context);
}

bool LogLimiter::Write(LogType type, std::string_view key, const std::string& message, const Object* context) {
    std::string name;
    Kind& kind = KindFor(key, name);
    // This comes before the burst test because Summarize zeroes `written`, which lets the current
    // line through, after the summary.
    if (clock_() - kind.windowStart >= options_.window) Summarize(name, kind);
    if (kind.written < options_.burst) {
        ++kind.written;
        Debug::Write({type, message, context});
        return true;
    }
    ++kind.held;
    ++suppressedTotal_;
    // The summary takes the gravest type held back.
    if (static_cast<int>(type) > static_cast<int>(kind.type)) kind.type = type;
    return false;
}

void LogLimiter::Flush() {
    for (auto& [key, kind] : kinds_) Summarize(key, kind);
}

} // namespace engine
