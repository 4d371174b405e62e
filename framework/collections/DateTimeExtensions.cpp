/*
 * Converts between dates and Unix seconds.
 */
#include "framework/collections/DateTimeExtensions.h"


namespace KestrumGames::Collections::Extensions {

engine::DateTime DateTimeExtensions::FromEpochSeconds(std::int64_t seconds) {
    return engine::DateTime::FromUnixTimeSeconds(seconds);
}

std::int64_t DateTimeExtensions::ToEpochSeconds(const engine::DateTime& date) {
    auto ticks = (date.ToUniversalTime() - engine::DateTime::UnixEpoch).Ticks();
    auto seconds = ticks / engine::TimeSpan::TicksPerSecond;
    // Division truncates toward zero, so a negative remainder needs one more step down: half a
    // second before the epoch gives 0, then -1.
    if (ticks % engine::TimeSpan::TicksPerSecond < 0) --seconds;
    return seconds;
}

} // namespace KestrumGames::Collections::Extensions
