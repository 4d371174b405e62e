/*
 * Checks DateTime and TimeSpan: calendar parts, range checks, arithmetic, zone conversion,
 * formatting, parsing and the replaceable clock. Cases that depend on the local zone set TZ first,
 * using POSIX rule strings, so the results do not depend on the machine. DateTime equality ignores
 * the kind, which is why many cases check Kind() separately. Expected values are mostly tables of
 * input and result, followed by a list of inputs that must be refused.
 */
#include "engine/text/DateTime.h"
#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/base/WorldLocal.h"

#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace engine;
using testkit::ScopedEnv;

namespace engine {
// GoogleTest finds PrintTo through the argument's namespace, so it has to live in engine. Printing
// the kind helps when two values differ in nothing else. The names are indexed by the enum's value
// and must stay in its order.
void PrintTo(const DateTime& d, std::ostream* os) {
    static const char* kinds[] = {"Unspecified", "Utc", "Local"};
    *os << d.ToString("yyyy-MM-ddTHH:mm:ss.fffffff") << " (" << kinds[static_cast<int>(d.Kind())] << ")";
}
void PrintTo(const TimeSpan& t, std::ostream* os) { *os << t.ToString(); }
} // namespace engine

namespace {
// POSIX spells offsets west-positive: "<+03>-3" is three hours east of UTC.
constexpr const char* kPlus3 = "<+03>-3";
constexpr const char* kMinus0530 = "<-0530>5:30";
// Five hours west of UTC in winter and four in summer, which runs from the second Sunday in March
// to the first Sunday in November.
constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime(y, mo, d, h, mi, s, DateTimeKind::Utc);
}
} // namespace

TEST(DateTime, PartsFromTicksAndBack) {
    DateTime d(2024, 2, 29, 13, 45, 30, 123);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.Minute(), 45);
    EXPECT_EQ(d.Second(), 30);
    EXPECT_EQ(d.Millisecond(), 123);
    EXPECT_EQ(d.DayOfWeek(), DayOfWeek::Thursday);
    // 31 days of January plus 29 of February.
    EXPECT_EQ(d.DayOfYear(), 60);
    EXPECT_EQ(d.Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(d.Date(), DateTime(2024, 2, 29));
    EXPECT_EQ(d.TimeOfDay(), TimeSpan(0, 13, 45, 30, 123));

    EXPECT_EQ(Utc(1970, 1, 1).Ticks(), DateTime::UnixEpoch.Ticks());
    // Ticks are 100 ns counted from 0001-01-01: 719162 days of 864000000000 ticks each.
    EXPECT_EQ(DateTime::UnixEpoch.Ticks(), 621355968000000000LL);
    EXPECT_EQ(DateTime::MinValue.DayOfWeek(), DayOfWeek::Monday);
    EXPECT_EQ(DateTime::MaxValue.Year(), 9999);
    EXPECT_EQ(DateTime::MaxValue.Month(), 12);
    EXPECT_EQ(DateTime::MaxValue.Day(), 31);
    EXPECT_EQ(DateTime::MaxValue.ToString("HH:mm:ss.fffffff"), "23:59:59.9999999");
    // 1600 divides by 400 and is a leap year, unlike 1900 below.
    EXPECT_EQ(DateTime(1600, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime(1900, 3, 1).AddDays(-1).Day(), 28) << "1900 is not a leap year";
}

TEST(DateTime, OutOfRangePartsAreRejected) {
    // Takes a callable so that the value is built inside EXPECT_THROW; passed as a plain argument,
    // it would throw before the check began.
    auto bad = [](auto make) { EXPECT_THROW(make(), ArgumentOutOfRangeException); };
    bad([] { return DateTime(2023, 2, 29); });
    bad([] { return DateTime(2024, 13, 1); });
    bad([] { return DateTime(2024, 4, 31); });
    bad([] { return DateTime(0, 1, 1); });
    bad([] { return DateTime(10000, 1, 1); });
    bad([] { return DateTime(2024, 1, 1, 24, 0, 0); });
    bad([] { return DateTime(2024, 1, 1, 0, 60, 0); });
    bad([] { return DateTime(2024, 1, 1, 0, 0, 0, 1000); });
    bad([] { return DateTime(-1); });
    bad([] { return DateTime(DateTime::MaxTicks + 1); });
    bad([] { return DateTime::MaxValue.AddTicks(1); });
    bad([] { return DateTime::MinValue.AddSeconds(-0.5); });
    bad([] { return DateTime::MaxValue.AddYears(1); });
    // Far more than a 64-bit tick count can hold. Converting such a double to an integer is
    // undefined in C++, so the range has to be checked before the conversion.
    bad([] { return DateTime::MinValue.AddDays(1e300); });
    // The first argument is days, and this many overflow the tick count although each part fits an
    // int.
    bad([] { return TimeSpan(2147483647, 0, 0, 0); });
    EXPECT_THROW(DateTime::UnixEpoch.AddSeconds(std::nan("")), ArgumentException);
}

TEST(DateTime, LocalConversionsInFixedZones) {
    struct Case {
        const char* tz;
        int offsetMinutes;
    } zones[] = {{kPlus3, 180}, {kMinus0530, -330}, {"UTC0", 0}};
    for (auto& z : zones) {
        SCOPED_TRACE(z.tz);
        ScopedEnv tz("TZ", z.tz);
        // Half past midnight on New Year's Day makes the western zone fall back into the previous
        // year, to 19:00 on 31 December.
        DateTime utc = Utc(2024, 1, 1, 0, 30);
        DateTime local = utc.ToLocalTime();
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        EXPECT_EQ((local - utc).TotalMinutes(), z.offsetMinutes);
        EXPECT_EQ(local.ToUniversalTime(), utc);
        EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
        EXPECT_EQ(utc.ToUniversalTime(), utc);
        EXPECT_EQ(local.ToLocalTime(), local);

        // An unspecified date counts as local going to UTC, and as UTC going to local.
        DateTime wall = DateTime::SpecifyKind(local, DateTimeKind::Unspecified);
        EXPECT_EQ(wall.ToUniversalTime(), utc);
        EXPECT_EQ(DateTime::SpecifyKind(utc, DateTimeKind::Unspecified).ToLocalTime(), local);
        EXPECT_EQ(wall.ToUnixTimeSeconds(), utc.ToUnixTimeSeconds());
        // Midnight of that day is 1704067200, and 30 minutes add 1800.
        EXPECT_EQ(utc.ToUnixTimeSeconds(), 1704069000);
    }
    ScopedEnv tz("TZ", kUsEastern); // rule-based, needs no zone files
    // Summer and winter give different offsets, so the offset must be looked up for the date being
    // converted, not for the current day.
    EXPECT_EQ((Utc(2024, 7, 1, 12).ToLocalTime() - Utc(2024, 7, 1, 12)).TotalHours(), -4);
    EXPECT_EQ((Utc(2024, 1, 1, 12).ToLocalTime() - Utc(2024, 1, 1, 12)).TotalHours(), -5);
    EXPECT_EQ(DateTime(2024, 7, 1, 8, 0, 0, DateTimeKind::Local).ToUniversalTime(), Utc(2024, 7, 1, 12));
}

TEST(DateTime, UnixTimeRoundsTowardsNegativeInfinity) {
    // The moment is half a second before the epoch. Cutting off the fraction would give 0, the
    // same as the first second after it.
    EXPECT_EQ(Utc(1969, 12, 31, 23, 59, 59).AddMilliseconds(500).ToUnixTimeSeconds(), -1);
    EXPECT_EQ(Utc(1969, 12, 31, 23, 59, 59).AddMilliseconds(500).ToUnixTimeMilliseconds(), -500);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(1700000000), Utc(2023, 11, 14, 22, 13, 20));
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(-1).Kind(), DateTimeKind::Utc);
    // One second before 0001-01-01, the earliest date that can be held.
    EXPECT_THROW(DateTime::FromUnixTimeSeconds(-62135596801LL), ArgumentOutOfRangeException);
}

TEST(DateTime, ArithmeticAndSpans) {
    DateTime start(2023, 12, 31, 23, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(start.AddHours(1.5), Utc(2024, 1, 1, 0, 30));
    EXPECT_EQ(start.AddHours(1.5).Kind(), DateTimeKind::Utc);
    // This is half a tick, which cutting off would turn into 0.
    EXPECT_EQ(start.AddSeconds(0.00000005).Ticks() - start.Ticks(), 1) << "rounded to the nearest tick";
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    // Thirteen months back is February 2023. A day the target month lacks becomes that month's
    // last day, here the 28th.
    EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-13), DateTime(2023, 2, 28));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));

    // One day, 5 hours, 59 minutes and 30 seconds. The Total values express the whole span in one
    // unit, 86400 + 21570 = 107970 seconds, while Days, Hours, Minutes and Seconds give the parts
    // left over after the larger units.
    TimeSpan span = Utc(2024, 1, 2, 6) - Utc(2024, 1, 1, 0, 0, 30);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 107970);
    EXPECT_DOUBLE_EQ(span.TotalMinutes(), 1799.5);
    EXPECT_DOUBLE_EQ(span.TotalDays(), 107970.0 / 86400);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 5);
    EXPECT_EQ(span.Minutes(), 59);
    EXPECT_EQ(span.Seconds(), 30);
    EXPECT_EQ(span.ToString(), "1.05:59:30");
    EXPECT_EQ((-TimeSpan::FromMilliseconds(1.5)).ToString(), "-00:00:00.0015000");
    EXPECT_EQ(TimeSpan::FromMinutes(-90).Duration(), TimeSpan(1, 30, 0));
    EXPECT_EQ(Utc(2024, 1, 1) + TimeSpan::FromDays(0.5) - TimeSpan::FromHours(12), Utc(2024, 1, 1));

    // Comparison ignores the kind.
    EXPECT_EQ(Utc(2024, 1, 1), DateTime(2024, 1, 1, DateTimeKind::Local));
    EXPECT_LT(DateTime(2024, 1, 1), Utc(2024, 1, 1, 0, 0, 1));
}

TEST(DateTime, Patterns) {
    // The zone shows in the offsets of "o" and "z" and in "u", which turns the local 14:07 into
    // 11:07 UTC.
    ScopedEnv tz("TZ", kPlus3);
    // 123456 ticks are 0.0123456 seconds, so the leading zero tests that fractions are padded on
    // the left.
    DateTime d = DateTime(2024, 3, 5, 14, 7, 9).AddTicks(123456);
    DateTime midnight = DateTime(2024, 3, 5);
    // A single letter is a standard format, so a lone custom letter needs a percent sign: "d" is
    // the whole date, "%d" just the day. F drops trailing zeros, and the point before it goes too
    // when no digits remain, as in "ss.FFF" at midnight.
    struct Case {
        DateTime value;
        const char* format;
        const char* expected;
    } cases[] = {
        {d, "HH:mm", "14:07"},
        {d, "%h", "2"},
        {d, "%H", "14"},
        {d, "mm", "07"},
        {d, "ss", "09"},
        {d, "tt", "PM"},
        {midnight, "h:mm tt", "12:00 AM"},
        {midnight, "%t", "A"},
        {d, "yyyy-MM-dd", "2024-03-05"},
        {d, "M/d/yy", "3/5/24"},
        {d, "dddd, MMMM d", "Tuesday, March 5"},
        {d, "ddd dd MMM", "Tue 05 Mar"},
        {d, "fff", "012"},
        {d, "ss.FFFFFFF", "09.0123456"},
        {midnight, "ss.FFF", "00"},
        {d, "'at' HH\\h", "at 14h"},
        {d, "\"lit\"%d", "lit5"},
        {d, "o", "2024-03-05T14:07:09.0123456"},
        {DateTime::SpecifyKind(d, DateTimeKind::Utc), "o", "2024-03-05T14:07:09.0123456Z"},
        {DateTime::SpecifyKind(d, DateTimeKind::Local), "o", "2024-03-05T14:07:09.0123456+03:00"},
        {DateTime::SpecifyKind(d, DateTimeKind::Utc), "zzz", "+00:00"},
        {d, "z zz", "+3 +03"},
        {d, "s", "2024-03-05T14:07:09"},
        {DateTime::SpecifyKind(d, DateTimeKind::Local), "u", "2024-03-05 11:07:09Z"},
        {d, "G", "03/05/2024 14:07:09"},
        {d, "d", "03/05/2024"},
        {d, "t", "14:07"},
    };
    for (auto& c : cases) EXPECT_EQ(c.value.ToString(c.format), c.expected) << c.format;
    EXPECT_EQ(d.ToString(), "03/05/2024 14:07:09");
    // In order: an unknown letter, more than seven fraction digits, an open quote, a percent sign
    // with nothing after it and a trailing backslash.
    for (const char* bad : {"q", "ffffffff", "'open", "%", "HH\\"})
        EXPECT_THROW(d.ToString(bad), FormatException) << bad;
}

TEST(DateTime, ParsesIso8601) {
    ScopedEnv tz("TZ", kPlus3);
    // Text with an offset becomes local time: 03:04:05.5+02:00 is 01:04:05.5 UTC and so 04:04:05.5
    // in the +3 zone. Z stays UTC, and text without a zone is unspecified. An eighth fraction
    // digit rounds the tick, so .12345678 gives 1234568.
    struct Case {
        const char* text;
        DateTime expected;
        DateTimeKind kind;
    } cases[] = {
        {"2024-01-02T03:04:05Z", Utc(2024, 1, 2, 3, 4, 5), DateTimeKind::Utc},
        {"2024-01-02T03:04:05.5+02:00", DateTime(2024, 1, 2, 4, 4, 5, 500), DateTimeKind::Local},
        {"2024-01-02T03:04:05,25-0130", DateTime(2024, 1, 2, 7, 34, 5, 250), DateTimeKind::Local},
        {"2024-01-02T03:04+03", DateTime(2024, 1, 2, 3, 4, 0), DateTimeKind::Local},
        {"2024-01-02 03:04", DateTime(2024, 1, 2, 3, 4, 0), DateTimeKind::Unspecified},
        {" 2024-01-02 ", DateTime(2024, 1, 2), DateTimeKind::Unspecified},
        {"2024-01-02T03:04:05.12345678", DateTime(2024, 1, 2, 3, 4, 5).AddTicks(1234568), DateTimeKind::Unspecified},
        {"2024-01-02T03:04:05.1Z", Utc(2024, 1, 2, 3, 4, 5).AddMilliseconds(100), DateTimeKind::Utc},
    };
    for (auto& c : cases) {
        auto parsed = DateTime::TryParse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
        EXPECT_EQ(parsed->Kind(), c.kind) << c.text;
    }
    // "o" writes Z, an offset or nothing, which is enough to recover the kind. The 7 extra ticks
    // show that the last digit survives.
    for (DateTimeKind kind : {DateTimeKind::Utc, DateTimeKind::Local, DateTimeKind::Unspecified}) {
        DateTime d = DateTime::SpecifyKind(DateTime(2031, 7, 8, 9, 10, 11).AddTicks(7), kind);
        DateTime back = DateTime::Parse(d.ToString("o"));
        EXPECT_EQ(back, d);
        EXPECT_EQ(back.Kind(), kind);
    }
    // Some of these look plausible: an hour needs its minutes, a zone needs a time, and an offset
    // of 15 hours is too large. The 9999 case has valid parts, but its offset pushes the moment
    // past the largest date.
    for (const char* bad : {"", "2024-1-02", "2024-13-01", "2023-02-29", "0000-01-01", "2024-01-02T24:00:00",
                            "2024-01-02T03:60", "2024-01-02T03", "2024-01-02T03:04:05Z x", "2024-01-02T03:04:05+15:00",
                            "2024-01-02T03:04:05+01:60", "2024-01-02T03:04:05.", "2024-01-02Z", "2024-01-02T03:04:05+0",
                            "9999-12-31T23:59:59-01:00", "2024/01/02", "02.01.2024"}) {
        EXPECT_FALSE(DateTime::TryParse(bad)) << bad;
    }
    // EXPECT_THROW would check the type but not the message, which quotes the input.
    try {
        DateTime::Parse("yesterday");
        FAIL() << "expected a FormatException";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "String 'yesterday' was not recognized as a valid DateTime.");
    }
}

TEST(DateTime, WallClockCanBeReplacedPerWorld) {
    ScopedEnv tz("TZ", kPlus3);
    // Declared outside the scopes that point at them, so both stores outlive their use.
    WorldLocalStore fake, real;
    {
        WorldStoreScope in(&fake);
        // The source returns an unspecified date, which UtcNow must still report as UTC. At 22:30
        // UTC the +3 zone is already at 01:30 on the next day, so Today is the 7th.
        DateTime::SetUtcNowSource([] { return DateTime(2030, 5, 6, 22, 30, 0); });
        EXPECT_EQ(DateTime::UtcNow(), Utc(2030, 5, 6, 22, 30));
        EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
        EXPECT_EQ(DateTime::Now(), DateTime(2030, 5, 7, 1, 30, 0));
        EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
        EXPECT_EQ(DateTime::Today(), DateTime(2030, 5, 7));
    }
    WorldStoreScope in(&real);
    DateTime before = Utc(2020, 1, 1);
    EXPECT_GT(DateTime::UtcNow(), before) << "other worlds keep the system clock";
}

TEST(TimeSpan, CustomFormatsWriteComponentsWithoutASign) {
    // Components are cut, not rounded, and larger units are left out: 1:02:05 as minutes and
    // seconds is 02:05, and 9.7 seconds give 09. Unlike in DateTime, the point before an empty F
    // run stays, because here it is an escaped literal.
    struct Case {
        TimeSpan span;
        const char* format;
        const char* expected;
    };
    const TimeSpan t(1, 2, 3, 5, 70); // 1 day 02:03:05.070
    std::vector<Case> cases = {
        {TimeSpan(1, 2, 5), "mm\\:ss", "02:05"},
        {TimeSpan::FromSeconds(9.7), "mm\\:ss", "00:09"},
        {-TimeSpan::FromSeconds(65), "mm\\:ss", "01:05"},
        {t, "d\\.hh\\:mm\\:ss\\.fff", "1.02:03:05.070"},
        {t, "%h", "2"},
        {t, "'T'h' h 'm' min'", "T2 h 3 min"},
        {t, "ss\\.FFF", "05.07"},
        {TimeSpan(0, 0, 5), "s\\.FFF", "5."},
        {t, "ddd", "001"},
        {t, "c", "1.02:03:05.0700000"},
        {t, "", "1.02:03:05.0700000"},
    };
    for (auto& c : cases) EXPECT_EQ(c.span.ToString(c.format), c.expected) << c.format;
    EXPECT_EQ(Format("{0:mm\\:ss}", TimeSpan(0, 12, 34)), "12:34");
    // Separators must be escaped or quoted, so a bare colon is refused, and so is a lone "m"
    // without its percent sign.
    for (const char* bad : {"m", "mmm", "hh:mm", "x", "'open", "ss\\", "ffffffff"})
        EXPECT_THROW(t.ToString(bad), FormatException) << bad;
}
