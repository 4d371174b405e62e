/*
 * Does calendar, clock, time zone and text work on two values: a span counted in ticks, and a date
 * counted in ticks from 0001-01-01 with a kind (Utc, Local or Unspecified). Calendar fields are
 * not stored: they are worked out from the ticks through a day count, and construction and parsing
 * go the other way. Conversions between local time and UTC ask the C library for the zone offset
 * on each call. The current time comes from a per-world replaceable source, or from the system
 * clock when none is set. Arithmetic that leaves the range throws, while zone conversion clamps to
 * it.
 */
#include "engine/text/DateTime.h"

#include "engine/base/Exceptions.h"
#include "engine/base/WorldLocal.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

// The ticks of 1970-01-01: kDaysTo1970 whole days of ticks. It links tick counts with Unix time,
// so the two constants must agree.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
constexpr std::int64_t kDaysTo1970 = 719'162; // 0001-01-01 .. 1970-01-01

// Indexed by month minus one; the three-letter forms are cut from these names.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Starts at Sunday because it is indexed by the DayOfWeek value, where Sunday is 0.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. For 2024-02-29 the year becomes 2023.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. Subtracting 399 first
    // makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1. The 153/5 step yields the month starts without a
    // table: February is month 11, (153 * 11 + 2) / 5 = 337, and the 29th adds 28 to give 365.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01. For 2024-02-29, 5 * 146097 + 8765 -
    // 719468 = 19782.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil; the two must use the same March-based year and the same 719468
// shift. Day 19782 becomes 739250, era 5 and day 8765 of the era, which leads back to 2024-02-29.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year of the era:
    // (8765 - 6) / 365 = 23.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March, so 0 to 9 map to March to December, and 10 and 11 to January and February,
    // which belong to the next calendar year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Plain division is enough here because a date's ticks are never negative.
Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay - kDaysTo1970); }

// Rounds down where C++ division rounds toward zero, so instants before 1970 fall in the right
// unit: one tick before the epoch is second -1, not 0. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

[[noreturn]] void ThrowUnrepresentable() {
    throw ArgumentOutOfRangeException("The added or subtracted value results in an un-representable DateTime.",
                                      "value");
}

// The inclusive range of a date's ticks. Results are tested with it before a DateTime is built
// from them.
bool InRange(std::int64_t ticks) { return ticks >= 0 && ticks <= DateTime::MaxTicks; }

// value × scale rounded to a tick, or nullopt when it does not fit.
std::optional<std::int64_t> ScaledTicks(double value, std::int64_t scale) {
    // NaN is a bad argument rather than an overflow, so it throws here, while too large a value is
    // left to the caller to report.
    if (std::isnan(value)) throw ArgumentException("Value cannot be NaN.", "value");
    double ticks = std::round(value * static_cast<double>(scale));
    // Converting a double outside the 64-bit range is undefined, so the range is tested first. The
    // upper bound is 2^63 and is excluded, since the largest 64-bit integer has no exact double.
    // Infinities fail the test too.
    if (!(ticks >= -9.2233720368547748e18 && ticks < 9.2233720368547758e18)) return std::nullopt;
    return static_cast<std::int64_t>(ticks);
}

// Shared by the From... functions. Fractions count: 1.5 with the scale of a second gives
// 15,000,000 ticks.
TimeSpan SpanFrom(double value, std::int64_t scale) {
    auto ticks = ScaledTicks(value, scale);
    if (!ticks) throw ArgumentOutOfRangeException("TimeSpan overflowed because the duration is too long.", "value");
    return TimeSpan(*ticks);
}

// True when the sum does not fit; `out` then holds a wrapped value that must not be used.
bool AddOverflows(std::int64_t a, std::int64_t b, std::int64_t& out) { return __builtin_add_overflow(a, b, &out); }

// ---- local time zone

// Offset of local time from UTC, in ticks, at the UTC instant `utcTicks`.
std::int64_t LocalOffsetAt(std::int64_t utcTicks) {
    static std::mutex tzMutex; // tzset rereads TZ; glibc's localtime_r alone does not
    // localtime_r wants whole seconds since 1970. Rounding down keeps a fraction of a second
    // before 1970 in its own second.
    std::time_t seconds = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, TimeSpan::TicksPerSecond));
    std::tm tm{};
    {
        std::lock_guard lock(tzMutex);
        tzset();
        // A failed conversion counts as offset zero, so local time then equals UTC.
        if (!localtime_r(&seconds, &tm)) return 0;
    }
    return static_cast<std::int64_t>(tm.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

// An offset can push a date near either end of the range past it; the result then sticks at that
// end instead of failing.
std::int64_t Clamp(std::int64_t ticks) { return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks; }

std::int64_t UtcToLocalTicks(std::int64_t utc) { return Clamp(utc + LocalOffsetAt(utc)); }

std::int64_t LocalToUtcTicks(std::int64_t local) {
    // The offset depends on the instant it is asked for; two rounds settle it except in a
    // spring-forward gap, where the offset before the change is used.
    std::int64_t first = LocalOffsetAt(local);
    // The first offset was asked as though the local reading were UTC, so it may belong to the
    // wrong side of a clock change. The guess is accepted only if the offset at that instant
    // agrees.
    std::int64_t guess = local - first;
    std::int64_t second = LocalOffsetAt(guess);
    if (second == first) return Clamp(guess);
    // Example: clocks go from UTC-5 to UTC-4 at 07:00 UTC. Local 03:30 first gives -5 and 08:30
    // UTC, where the offset is -4; trying -4 gives 07:30 UTC, which agrees.
    std::int64_t other = local - second;
    if (LocalOffsetAt(other) == second) return Clamp(other);
    // Neither offset is consistent, so the local time was skipped. The smaller offset is the one
    // before the change: in the same zone, 02:30 becomes 07:30 UTC, which reads as 03:30 local.
    return Clamp(local - (first < second ? first : second));
}

// Offset to print for a date. An Unspecified date is taken as local time, and goes through UTC
// first because LocalOffsetAt expects a UTC instant.
std::int64_t OffsetFor(const DateTime& d) {
    if (d.Kind() == DateTimeKind::Utc) return 0;
    return LocalOffsetAt(LocalToUtcTicks(d.Ticks()));
}

// ---- clock

struct ClockSlot {
    std::mutex mutex;
    std::function<DateTime()> source;
};

// ---- formatting

void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
    out += digits;
}

// The token length picks the form. An offset of five and a half hours prints as +5 for one letter,
// +05 for two and +05:30 for three or more.
void AppendOffset(std::string& out, std::int64_t offsetTicks, int tokenLength) {
    std::int64_t minutesTotal = offsetTicks / TimeSpan::TicksPerMinute;
    out += minutesTotal < 0 ? '-' : '+';
    // The sign is already written, so the split works on the magnitude and neither hours nor
    // minutes come out negative.
    if (minutesTotal < 0) minutesTotal = -minutesTotal;
    std::int64_t hours = minutesTotal / 60, minutes = minutesTotal % 60;
    if (tokenLength == 1) {
        AppendPadded(out, hours, 1);
    } else {
        AppendPadded(out, hours, 2);
        if (tokenLength >= 3) {
            out += ':';
            AppendPadded(out, minutes, 2);
        }
    }
}

[[noreturn]] void ThrowBadFormat() { throw FormatException("Input string was not in a correct format."); }

// Length of the run of equal characters at `pos`, which must be inside the format; the result is
// then at least 1.
int RepeatCount(std::string_view format, size_t pos) {
    size_t end = pos;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return static_cast<int>(end - pos);
}

std::string FormatCustom(const DateTime& d, std::string_view format);

// One of the single-letter standard formats, as a custom pattern; empty when unknown.
std::string_view StandardPattern(char c) {
    switch (c) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'M':
    case 'm': return "MMMM dd";
    case 'o':
    case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r':
    // GMT must be quoted, or its M would be read as a month number. The pattern only writes the
    // label; ToString does the conversion of a local date to UTC.
    case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    // Same text as 'F'; the difference is that ToString converts the date to UTC before using it.
    case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y':
    case 'Y': return "yyyy MMMM";
    default: return {};
    }
}

// Walks the pattern one token at a time. `n` starts as the run length of the current letter, and
// each case leaves in it the number of pattern characters it used, by which the loop then
// advances. Names are English whatever the locale.
std::string FormatCustom(const DateTime& d, std::string_view format) {
    std::string out;
    Civil c = CivilOf(d.Ticks());
    size_t i = 0;
    while (i < format.size()) {
        char ch = format[i];
        int n = RepeatCount(format, i);
        switch (ch) {
        case 'd':
            if (n <= 2) AppendPadded(out, c.day, n);
            else if (n == 3) out += std::string_view(kDayNames[static_cast<int>(d.DayOfWeek())]).substr(0, 3);
            else out += kDayNames[static_cast<int>(d.DayOfWeek())];
            break;
        case 'f':
        case 'F': {
            // A tick is the seventh decimal of a second, so there are no further digits to print.
            if (n > 7) ThrowBadFormat();
            std::int64_t fraction = d.Ticks() % TimeSpan::TicksPerSecond;
            // Drops digits without rounding: with 12345 ticks, "fffff" gives 123 padded to 00123
            // and "ff" gives 00.
            for (int k = n; k < 7; ++k) fraction /= 10;
            std::string digits;
            AppendPadded(digits, fraction, n);
            if (ch == 'F') {
                while (!digits.empty() && digits.back() == '0') digits.pop_back();
                // When all digits were zeros, the point written just before goes as well, so
                // "ss.FFF" on a whole second prints only the seconds.
                if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
            }
            out += digits;
            break;
        }
        case 'g': out += "A.D."; break;
        // Maps 0-23 to a 12-hour clock without a zero hour: 0 gives 12, 12 gives 12 and 13 gives
        // 1.
        case 'h': AppendPadded(out, (d.Hour() + 11) % 12 + 1, n >= 2 ? 2 : 1); break;
        case 'H': AppendPadded(out, d.Hour(), n >= 2 ? 2 : 1); break;
        case 'K':
            // Each K stands alone, so a run of them repeats the zone. An Unspecified date prints
            // nothing here.
            n = 1;
            if (d.Kind() == DateTimeKind::Utc) out += 'Z';
            else if (d.Kind() == DateTimeKind::Local) AppendOffset(out, OffsetFor(d), 3);
            break;
        case 'm': AppendPadded(out, d.Minute(), n >= 2 ? 2 : 1); break;
        case 'M':
            if (n <= 2) AppendPadded(out, c.month, n);
            else if (n == 3) out += std::string_view(kMonthNames[c.month - 1]).substr(0, 3);
            else out += kMonthNames[c.month - 1];
            break;
        case 's': AppendPadded(out, d.Second(), n >= 2 ? 2 : 1); break;
        case 't': {
            const char* designator = d.Hour() < 12 ? "AM" : "PM";
            if (n == 1) out += designator[0];
            else out += designator;
            break;
        }
        case 'y':
            // One or two letters give the year within the century, 2005 as 5 or 05. Three or more
            // give the whole year, padded to that width.
            if (n <= 2) AppendPadded(out, c.year % 100, n);
            else AppendPadded(out, c.year, n);
            break;
        case 'z': AppendOffset(out, OffsetFor(d), n); break;
        case ':': n = 1; out += ':'; break;
        case '/': n = 1; out += '/'; break;
        case '\'':
        case '"': {
            // Text up to the same quote character is copied as it stands, so one kind of quote can
            // hold the other. An unclosed quote is a format error.
            size_t close = format.find(ch, i + 1);
            if (close == std::string_view::npos) ThrowBadFormat();
            out += format.substr(i + 1, close - i - 1);
            // Replaces the run length, which for two quotes in a row would be wrong: those are an
            // empty literal.
            n = static_cast<int>(close - i + 1);
            break;
        }
        case '\\':
            if (i + 1 >= format.size()) ThrowBadFormat();
            out += format[i + 1];
            n = 2;
            break;
        case '%':
            // "%h": the next specifier alone, where one letter would be a standard format.
            if (i + 1 >= format.size() || format[i + 1] == '%') ThrowBadFormat();
            // Only one character is passed on, and it cannot be '%', so the recursion goes one
            // level deep.
            out += FormatCustom(d, format.substr(i + 1, 1));
            n = 2;
            break;
        // Other bytes are copied one by one, which leaves UTF-8 text intact.
        default: n = 1; out += ch; break;
        }
        i += static_cast<size_t>(n);
    }
    return out;
}

// ---- parsing

struct Cursor {
    std::string_view text;
    size_t at = 0;
    bool Done() const { return at >= text.size(); }
    // The end reads as a NUL character, which lets Take and Digits fail there without a bounds
    // test of their own.
    char Peek() const { return Done() ? '\0' : text[at]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++at;
        return true;
    }
    // Needs exactly `count` digits. On failure the cursor stays after those already read, so
    // callers give up rather than try another form.
    bool Digits(int count, int& value) {
        value = 0;
        for (int k = 0; k < count; ++k) {
            char c = Peek();
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            ++at;
        }
        return true;
    }
};

// Reads yyyy-MM-dd, then optionally 'T' or a space with HH:mm, seconds and a fraction, then
// optionally a zone. The zone decides the kind: none gives Unspecified, Z gives Utc, and a numeric
// offset gives Local. A zone needs a time before it. Bad text yields nullopt, not an exception.
std::optional<DateTime> ParseIso(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    Cursor p{text};
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!p.Digits(4, year) || !p.Take('-') || !p.Digits(2, month) || !p.Take('-') || !p.Digits(2, day))
        return std::nullopt;
    // The month is tested before DaysInMonth is reached, because that function throws for a month
    // outside 1 to 12.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month)) return std::nullopt;
    std::int64_t fractionTicks = 0;
    if (!p.Done()) {
        if (!p.Take('T') && !p.Take(' ')) return std::nullopt;
        if (!p.Digits(2, hour) || !p.Take(':') || !p.Digits(2, minute)) return std::nullopt;
        if (p.Take(':')) {
            if (!p.Digits(2, second)) return std::nullopt;
            if (p.Take('.') || p.Take(',')) {
                // Up to seven digits are ticks; one more decides the rounding; the rest is dropped.
                int digits = 0;
                std::int64_t value = 0;
                int roundDigit = 0;
                while (p.Peek() >= '0' && p.Peek() <= '9') {
                    int v = p.Peek() - '0';
                    if (digits < 7) value = value * 10 + v;
                    else if (digits == 7) roundDigit = v;
                    ++digits;
                    ++p.at;
                }
                if (digits == 0) return std::nullopt;
                // Scales a short fraction to ticks: ".5" reads as 5 and becomes 5,000,000.
                for (int k = digits; k < 7; ++k) value *= 10;
                // May reach a full second: .99999995 gives 10,000,000 ticks, and the sum below
                // carries it into the next second, or even the next day.
                fractionTicks = value + (roundDigit >= 5 ? 1 : 0);
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    std::int64_t ticks = (DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970) *
                             TimeSpan::TicksPerDay +
                         hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                         second * TimeSpan::TicksPerSecond + fractionTicks;
    if (p.Done()) {
        // Valid fields can still leave the range, when rounding the fraction carries past the last
        // tick.
        if (!InRange(ticks)) return std::nullopt;
        return DateTime(ticks, DateTimeKind::Unspecified);
    }
    if (p.Take('Z')) {
        if (!p.Done() || !InRange(ticks)) return std::nullopt;
        return DateTime(ticks, DateTimeKind::Utc);
    }
    int sign = p.Take('+') ? 1 : p.Take('-') ? -1 : 0;
    if (sign == 0) return std::nullopt;
    int offsetHours, offsetMinutes = 0;
    if (!p.Digits(2, offsetHours)) return std::nullopt;
    if (p.Take(':')) {
        // Accepts +02:00, +0200 and +02. After a colon the minutes are required.
        if (!p.Digits(2, offsetMinutes)) return std::nullopt;
    } else if (!p.Done() && !p.Digits(2, offsetMinutes)) {
        return std::nullopt;
    }
    // Nothing may follow the offset, and its size is limited to 14 hours either way.
    if (!p.Done() || offsetMinutes > 59 || offsetHours * 60 + offsetMinutes > 14 * 60) return std::nullopt;
    // An offset says how far local time is ahead, so it is subtracted: 12:00+02:00 is 10:00 UTC.
    std::int64_t utc = ticks - sign * (offsetHours * TimeSpan::TicksPerHour + offsetMinutes * TimeSpan::TicksPerMinute);
    if (!InRange(utc)) return std::nullopt;
    // The instant is kept but expressed in this machine's zone; the offset in the text is not
    // remembered.
    return DateTime(UtcToLocalTicks(utc), DateTimeKind::Local);
}

} // namespace

// ---------------------------------------------------------------- TimeSpan

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

// Parts may be negative or exceed their usual range, since they are simply summed: 1 hour and 90
// minutes make 2:30:00.
TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    std::int64_t total = 0;
    bool overflow = false;
    auto add = [&](int count, std::int64_t unit) {
        std::int64_t part;
        // Once a step overflows, the flag stays set and later parts are skipped, even if they
        // would have brought the total back into range.
        overflow = overflow || __builtin_mul_overflow(static_cast<std::int64_t>(count), unit, &part) ||
                   AddOverflows(total, part, total);
    };
    add(days, TicksPerDay);
    add(hours, TicksPerHour);
    add(minutes, TicksPerMinute);
    add(seconds, TicksPerSecond);
    add(milliseconds, TicksPerMillisecond);
    if (overflow) throw ArgumentOutOfRangeException("TimeSpan overflowed because the duration is too long.");
    ticks_ = total;
}

TimeSpan TimeSpan::FromDays(double value) { return SpanFrom(value, TicksPerDay); }
TimeSpan TimeSpan::FromHours(double value) { return SpanFrom(value, TicksPerHour); }
TimeSpan TimeSpan::FromMinutes(double value) { return SpanFrom(value, TicksPerMinute); }
TimeSpan TimeSpan::FromSeconds(double value) { return SpanFrom(value, TicksPerSecond); }
TimeSpan TimeSpan::FromMilliseconds(double value) { return SpanFrom(value, TicksPerMillisecond); }

TimeSpan TimeSpan::Duration() const {
    // The smallest 64-bit value has no positive counterpart, so negating it would overflow. Unary
    // minus has the same guard.
    if (ticks_ == INT64_MIN) throw ArgumentOutOfRangeException("The duration cannot be returned for TimeSpan.MinValue.");
    return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::operator-() const {
    if (ticks_ == INT64_MIN) throw ArgumentOutOfRangeException("Negating the minimum value of a TimeSpan is invalid.");
    return TimeSpan(-ticks_);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    std::int64_t r;
    if (AddOverflows(ticks_, other.ticks_, r)) throw ArgumentOutOfRangeException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(r);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
    std::int64_t r;
    if (__builtin_sub_overflow(ticks_, other.ticks_, &r))
        throw ArgumentOutOfRangeException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(r);
}

// Writes [-][days.]hh:mm:ss[.fffffff]. Days and fraction appear only when not zero: 36 hours give
// 1.12:00:00.
std::string TimeSpan::ToString() const {
    std::string out;
    // The magnitude is taken in unsigned arithmetic, which also holds for the smallest value,
    // where signed negation would overflow.
    unsigned long long t = ticks_ < 0 ? 0ULL - static_cast<unsigned long long>(ticks_) : static_cast<unsigned long long>(ticks_);
    if (ticks_ < 0) out += '-';
    auto perDay = static_cast<unsigned long long>(TicksPerDay);
    unsigned long long days = t / perDay;
    t %= perDay;
    if (days) out += std::to_string(days) + ".";
    auto hours = static_cast<std::int64_t>(t / TicksPerHour);
    auto minutes = static_cast<std::int64_t>(t / TicksPerMinute % 60);
    auto seconds = static_cast<std::int64_t>(t / TicksPerSecond % 60);
    auto fraction = static_cast<std::int64_t>(t % TicksPerSecond);
    AppendPadded(out, hours, 2);
    out += ':';
    AppendPadded(out, minutes, 2);
    out += ':';
    AppendPadded(out, seconds, 2);
    if (fraction) {
        out += '.';
        AppendPadded(out, fraction, 7);
    }
    return out;
}

// Formats with a custom pattern. Separators must be quoted or escaped, since an unknown character
// throws. The pattern carries no sign: minus ninety minutes with hh\:mm gives 01:30.
std::string TimeSpan::ToString(std::string_view format) const {
    if (format.empty() || format == "c") return ToString();
    auto bad = [] { return FormatException("Input string was not in a correct format."); };
    // One letter alone names a standard format, and "c" is the only one accepted; "%h" asks for
    // the single specifier instead.
    if (format.size() == 1) throw bad();
    if (format.size() == 2 && format[0] == '%') format.remove_prefix(1);
    unsigned long long t = ticks_ < 0 ? 0ULL - static_cast<unsigned long long>(ticks_) : static_cast<unsigned long long>(ticks_);
    auto perDay = static_cast<unsigned long long>(TicksPerDay);
    auto days = static_cast<std::int64_t>(t / perDay);
    t %= perDay;
    auto hours = static_cast<std::int64_t>(t / TicksPerHour);
    auto minutes = static_cast<std::int64_t>(t / TicksPerMinute % 60);
    auto seconds = static_cast<std::int64_t>(t / TicksPerSecond % 60);
    auto fraction = static_cast<std::int64_t>(t % TicksPerSecond);
    std::string out;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        switch (c) {
        case 'd':
            if (run > 8) throw bad();
            AppendPadded(out, days, static_cast<int>(run));
            break;
        case 'h':
        case 'm':
        case 's':
            if (run > 2) throw bad();
            AppendPadded(out, c == 'h' ? hours : c == 'm' ? minutes : seconds, static_cast<int>(run));
            break;
        case 'f':
        case 'F': {
            if (run > 7) throw bad();
            std::string digits;
            AppendPadded(digits, fraction, 7);
            // Keeps the leading digits, cutting without rounding; 'F' then also drops trailing
            // zeros.
            digits.resize(run);
            if (c == 'F')
                while (!digits.empty() && digits.back() == '0') digits.pop_back();
            out += digits;
            break;
        }
        case '\\':
            if (i + 1 >= format.size()) throw bad();
            out += format[i + 1];
            run = 2;
            break;
        case '\'':
        case '"': {
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos) throw bad();
            out.append(format.substr(i + 1, end - i - 1));
            run = end - i + 1;
            break;
        }
        default: throw bad();
        }
        i += run;
    }
    return out;
}

// ---------------------------------------------------------------- DateTime

void DateTime::ThrowTicksOutOfRange() {
    throw ArgumentOutOfRangeException("Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.",
                                      "ticks");
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind) : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    // The month test comes before DaysInMonth, so that a bad month gets this message and not the
    // one from there.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw ArgumentOutOfRangeException("Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeException("Hour, Minute, and Second parameters describe an un-representable DateTime.");
    if (millisecond < 0 || millisecond > 999)
        throw ArgumentOutOfRangeException("Valid values are between 0 and 999, inclusive.", "millisecond");
    // Days are moved from the 1970 base to the 0001 base before scaling; 1970-01-01 gives exactly
    // kUnixEpochTicks.
    ticks_ = (DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970) *
                 TimeSpan::TicksPerDay +
             hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
             millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
    auto& slot = WorldStatic<ClockSlot>();
    std::function<DateTime()> source;
    {
        std::lock_guard lock(slot.mutex);
        // Copied under the lock but called after it is released, so a source may itself use the
        // clock functions without deadlock.
        source = slot.source;
    }
    if (source) return SpecifyKind(source(), DateTimeKind::Utc);
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Brings the system clock's own unit to ticks of 100 nanoseconds, dropping anything finer.
    auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
    return DateTime(kUnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }
DateTime DateTime::Today() { return Now().Date(); }

// Replaces the clock for the current world; an empty function brings the system clock back.
void DateTime::SetUtcNowSource(std::function<DateTime()> source) {
    auto& slot = WorldStatic<ClockSlot>();
    std::lock_guard lock(slot.mutex);
    slot.source = std::move(source);
}

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw ArgumentOutOfRangeException("Month must be between one and twelve.", "month");
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::FromUnixTimeSeconds(std::int64_t seconds) {
    constexpr std::int64_t lo = -kUnixEpochTicks / TimeSpan::TicksPerSecond;
    constexpr std::int64_t hi = (MaxTicks - kUnixEpochTicks) / TimeSpan::TicksPerSecond;
    // Checked before multiplying, so the product below cannot overflow and the result stays within
    // the range of dates.
    if (seconds < lo || seconds > hi)
        throw ArgumentOutOfRangeException("Valid values are between " + std::to_string(lo) + " and " +
                                              std::to_string(hi) + ", inclusive.",
                                          "seconds");
    return DateTime(kUnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(std::int64_t milliseconds) {
    constexpr std::int64_t lo = -kUnixEpochTicks / TimeSpan::TicksPerMillisecond;
    constexpr std::int64_t hi = (MaxTicks - kUnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    if (milliseconds < lo || milliseconds > hi)
        throw ArgumentOutOfRangeException("Valid values are between " + std::to_string(lo) + " and " +
                                              std::to_string(hi) + ", inclusive.",
                                          "milliseconds");
    return DateTime(kUnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

// Dates not marked Utc are converted as local time first. Rounding down makes half a second before
// 1970 give -1.
std::int64_t DateTime::ToUnixTimeSeconds() const {
    return FloorDiv(ToUniversalTime().ticks_ - kUnixEpochTicks, TimeSpan::TicksPerSecond);
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const {
    return FloorDiv(ToUniversalTime().ticks_ - kUnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

// Day 0 gives (0 + 1) % 7 = 1, so the enum must number Monday 1 and Sunday 0.
DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

// Counts from January 1 of the same year, starting at 1: February 1 is 31 days on, so 32.
int DateTime::DayOfYear() const {
    Civil c = CivilOf(ticks_);
    return static_cast<int>(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970 - DaysFromCivil(c.year, 1, 1)) + 1;
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }

// An Unspecified date is read as local time here, whereas ToLocalTime reads it as UTC. Converting
// one there and back may therefore change it.
DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    return DateTime(LocalToUtcTicks(ticks_), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(UtcToLocalTicks(ticks_), DateTimeKind::Local);
}

// Every Add function ends up here or in AddMonths. The overflow test comes first, because a
// wrapped sum could look like a valid date.
DateTime DateTime::AddTicks(std::int64_t value) const {
    std::int64_t r;
    if (AddOverflows(ticks_, value, r) || !InRange(r)) ThrowUnrepresentable();
    return DateTime(r, kind_);
}

DateTime DateTime::Add(TimeSpan value) const { return AddTicks(value.Ticks()); }

namespace {
// Rounds the amount to a tick and adds it as plain ticks. No zone rules apply, so a day is 24
// hours and the clock reading stays the same across a daylight change.
DateTime AddScaled(const DateTime& d, double value, std::int64_t scale) {
    auto ticks = ScaledTicks(value, scale);
    if (!ticks) ThrowUnrepresentable();
    return d.AddTicks(*ticks);
}
} // namespace

DateTime DateTime::AddMilliseconds(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerSecond); }
DateTime DateTime::AddMinutes(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerMinute); }
DateTime DateTime::AddHours(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerHour); }
DateTime DateTime::AddDays(double value) const { return AddScaled(*this, value, TimeSpan::TicksPerDay); }

DateTime DateTime::AddMonths(int months) const {
    if (months < -120000 || months > 120000)
        throw ArgumentOutOfRangeException("Months value must be between +/-120000.", "months");
    Civil c = CivilOf(ticks_);
    // Counts months from year 0, which makes carrying into the year a division. January 2024 plus
    // one month is 24289, that is year 2024, month 2.
    std::int64_t index = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
    std::int64_t year = FloorDiv(index, 12);
    int month = static_cast<int>(index - year * 12) + 1;
    if (year < 1 || year > 9999) ThrowUnrepresentable();
    int day = c.day;
    int last = DaysInMonth(static_cast<int>(year), month);
    // A day the target month lacks becomes its last day: January 31, 2024 plus one month is
    // February 29.
    if (day > last) day = last;
    std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    // The time of day and the kind carry over unchanged.
    return DateTime(days * TimeSpan::TicksPerDay + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // Keeps the product below from overflowing and within the limit of AddMonths. February 29 plus
    // one year gives February 28.
    if (years < -10000 || years > 10000) throw ArgumentOutOfRangeException("Years value must be between +/-10000.", "years");
    return AddMonths(years * 12);
}

std::string DateTime::ToString() const { return ToString("G"); }

// A single character is looked up as a standard format and throws when unknown; anything longer is
// a custom pattern. An empty format means "G".
std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    if (format.size() == 1) {
        auto pattern = StandardPattern(format[0]);
        if (pattern.empty()) ThrowBadFormat();
        char c = format[0];
        // These name UTC in their text, so a local date is converted first.
        if ((c == 'r' || c == 'R' || c == 'u') && kind_ == DateTimeKind::Local)
            return FormatCustom(ToUniversalTime(), pattern);
        // Converts whatever the kind, so an Unspecified date is treated as local here, while 'r'
        // and 'u' print it as it is.
        if (c == 'U') return FormatCustom(ToUniversalTime(), pattern);
        return FormatCustom(*this, pattern);
    }
    return FormatCustom(*this, format);
}

// Uses the same reader as TryParse and accepts the same text; here a failure becomes a
// FormatException that quotes the input.
DateTime DateTime::Parse(std::string_view text) {
    auto parsed = ParseIso(text);
    if (!parsed) throw FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    return *parsed;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) { return ParseIso(text); }

} // namespace engine
