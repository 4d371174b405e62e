#pragma once
// Dates and Unix-epoch seconds.
#include "engine/text/DateTime.h"

#include <cstdint>

namespace KestrumGames::Collections::Extensions {

struct DateTimeExtensions {
    // 1970-01-01 00:00:00 UTC plus `seconds`, as a UTC date.
    static engine::DateTime FromEpochSeconds(std::int64_t seconds);
    // Whole seconds since the epoch, rounded down; an unspecified date counts as local.
    static std::int64_t ToEpochSeconds(const engine::DateTime& date);

    DateTimeExtensions() = delete;
};

} // namespace KestrumGames::Collections::Extensions
