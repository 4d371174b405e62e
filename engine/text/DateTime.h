#pragma once
// Calendar dates and durations in 100-nanosecond ticks since 0001-01-01 00:00:00
// (proleptic Gregorian), with the kind of clock a date was read on: UTC, local, or
// unspecified. Local time is the C library's time zone (TZ), read at each conversion.
//
// Texts use the invariant culture: English month and day names, "AM"/"PM".
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    static const TimeSpan Zero;
    static const TimeSpan MaxValue;
    static const TimeSpan MinValue;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    TimeSpan(int hours, int minutes, int seconds);
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    // Rounded to the nearest tick; NaN is an ArgumentException, too large an
    // ArgumentOutOfRangeException.
    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }

    constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    TimeSpan Duration() const;

    TimeSpan operator-() const;
    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // "[-][d.]hh:mm:ss[.fffffff]"
    std::string ToString() const;
    // "c" (or empty) is the text above. Otherwise a custom format of the components, which
    // never writes a sign: "d".."dddddddd" days, "h"/"hh" hours, "m"/"mm" minutes, "s"/"ss"
    // seconds (each at least that many digits), "f".."fffffff" the fraction's leading digits,
    // "F".."FFFFFFF" the same without trailing zeros; "\x" and 'text' are literal. A single
    // specifier letter needs a "%" in front ("%m"). Anything else raises FormatException.
    //   TimeSpan(1, 2, 5).ToString("mm\\:ss") -> "02:05"
    std::string ToString(std::string_view format) const;

private:
    std::int64_t ticks_ = 0;
};

inline constexpr TimeSpan TimeSpan::Zero{0};
inline constexpr TimeSpan TimeSpan::MaxValue{INT64_MAX};
inline constexpr TimeSpan TimeSpan::MinValue{INT64_MIN};

enum class DateTimeKind { Unspecified, Utc, Local };

enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'652'059LL * TimeSpan::TicksPerDay - 1; // 9999-12-31 23:59:59.9999999

    static const DateTime MinValue;
    static const DateTime MaxValue;
    static const DateTime UnixEpoch; // 1970-01-01 00:00:00 UTC

    constexpr DateTime() = default;
    // Ticks outside 0..MaxTicks are an ArgumentOutOfRangeException.
    constexpr explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks), kind_(kind) {
        if (ticks < 0 || ticks > MaxTicks) ThrowTicksOutOfRange();
    }
    // Parts out of range (month 13, February 30, hour 24 …) are an ArgumentOutOfRangeException.
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    // The wall clock; tests replace it per world with SetUtcNowSource.
    static DateTime UtcNow();
    static DateTime Now();   // local, kind Local
    static DateTime Today(); // local midnight, kind Local
    // Empty restores the system clock. The source's value is taken as UTC.
    static void SetUtcNowSource(std::function<DateTime()> source);

    static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ticks_, kind); }
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    static DateTime FromUnixTimeSeconds(std::int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(std::int64_t milliseconds);
    // Whole units since 1970 UTC, rounded towards negative infinity; the date is
    // converted to UTC first (an unspecified date counts as local).
    std::int64_t ToUnixTimeSeconds() const;
    std::int64_t ToUnixTimeMilliseconds() const;

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    DateTime Date() const;
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    // A Local or Unspecified date is read as local time.
    DateTime ToUniversalTime() const;
    // A Utc or Unspecified date is read as UTC.
    DateTime ToLocalTime() const;

    // Results outside MinValue..MaxValue are an ArgumentOutOfRangeException. The
    // fractional forms round to the nearest tick.
    DateTime Add(TimeSpan value) const;
    DateTime AddTicks(std::int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is clipped to the length of the resulting month (Jan 31 + 1 month = Feb 28/29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    DateTime operator+(TimeSpan value) const { return Add(value); }
    DateTime operator-(TimeSpan value) const { return Add(-value); }
    // The kinds are not looked at, as with comparison.
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    constexpr bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    constexpr std::strong_ordering operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

    // "MM/dd/yyyy HH:mm:ss"
    std::string ToString() const;
    // A standard format (one letter: d D f F g G M o r s t T u U Y) or a custom
    // pattern ("yyyy-MM-dd", "HH:mm", "%h", "tt" …). A bad pattern is a FormatException.
    std::string ToString(std::string_view format) const;

    // ISO 8601: "2024-01-02", "2024-01-02T03:04", "2024-01-02T03:04:05.1234567",
    // with "T" or a blank between date and time, and an optional "Z" (kind Utc) or
    // offset "+hh:mm", "+hhmm", "+hh" (converted to local time, kind Local). Without
    // either the kind is Unspecified. Anything else is a FormatException.
    static DateTime Parse(std::string_view text);
    static std::optional<DateTime> TryParse(std::string_view text);

private:
    [[noreturn]] static void ThrowTicksOutOfRange();

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

inline constexpr DateTime DateTime::MinValue{0, DateTimeKind::Unspecified};
inline constexpr DateTime DateTime::MaxValue{DateTime::MaxTicks, DateTimeKind::Unspecified};
inline constexpr DateTime DateTime::UnixEpoch{621'355'968'000'000'000LL, DateTimeKind::Utc};

} // namespace engine
