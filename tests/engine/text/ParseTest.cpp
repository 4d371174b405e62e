/*
 * Checks the reading of floating-point numbers and integers from text under style flags that say
 * which signs, separators, symbols and exponents are allowed. The Try functions return false and
 * write zero when the text can't be read, while the Parse functions throw, with separate
 * exceptions for bad syntax and for values that don't fit. Impossible style combinations throw
 * from the Try functions too. The last test swaps the process-wide C and C++ locales to show that
 * results don't depend on them, then restores both.
 */
#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/text/Parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <optional>

using namespace engine;

TEST(Parse, FloatStylesAcceptWhatTheyAllow) {
    struct Case { const char* text; NumberStyles styles; std::optional<double> value; };
    const NumberStyles any = NumberStyles::Any, def = kFloatStyles;
    // An empty optional marks text that must be refused. Group separators are skipped without
    // checking their spacing, so "1,,0" is 10, but one can't come first. A number takes a single
    // sign mark, which rules out "-5-" and "(-5)". A space may stand between a currency symbol and
    // the digits, not between a sign and the digits. The default styles keep grouping and
    // exponents but refuse brackets, trailing signs and currency. Words such as NaN are refused,
    // and 1e999 fails where it might have become infinity.
    const Case cases[] = {
        {" 12.5 ", any, 12.5},      {"-12.5", any, -12.5},     {"12.5-", any, -12.5},    {"(12.5)", any, -12.5},
        {"1,000", any, 1000},       {"1,000.25", any, 1000.25}, {"1e3", any, 1000},      {"1.5E-2", any, 0.015},
        {"\u00a45", any, 5},         {"5\u00a4", any, 5},          {"-\u00a4 5", any, -5},    {"+7", any, 7},
        {".5", any, 0.5},           {"5.", any, 5},            {"1,,0", any, 10},        {"\t42\n", any, 42},
        {"007", any, 7},            {"-0", any, -0.0},        {"1e+2", any, 100},        {"2.5e-0", any, 2.5},
        {"", any, {}},              {" ", any, {}},            {"abc", any, {}},         {"1.2.3", any, {}},
        {"- 5", any, {}},           {"(5", any, {}},           {"5)", any, {}},          {"--5", any, {}},
        {"-5-", any, {}},           {"(-5)", any, {}},         {"1e", any, {}},          {"e5", any, {}},
        {",5", any, {}},            {"NaN", any, {}},          {"Infinity", any, {}},    {"1e999", any, {}},
        {"5 6", any, {}},           {".", any, {}},            {"-", any, {}},           {"1e5.5", any, {}},
        {"1,000", def, 1000},       {"(5)", def, {}},          {"5-", def, {}},          {"\u00a45", def, {}},
        {"1e3", def, 1000},         {" 5", NumberStyles::None, {}}, {"5.5", NumberStyles::Integer, {}},
        {"1e3", NumberStyles::Number, {}},
    };
    for (const Case& c : cases) {
        // Starts at a value other than zero so that the check after a failure proves the call
        // really wrote 0.
        double d = -1;
        bool ok = TryParseDouble(c.text, d, c.styles);
        EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
        if (ok && c.value) {
            EXPECT_EQ(d, *c.value) << c.text;
            // -0.0 compares equal to 0.0, so only the sign bit shows that "-0" kept its sign.
            EXPECT_EQ(std::signbit(d), std::signbit(*c.value)) << c.text;
        }
        if (!ok) {
            EXPECT_EQ(d, 0.0) << c.text;
        }
    }
}

TEST(Parse, FloatResultsAreCorrectlyRoundedAndRangeChecked) {
    // Above 2^24 neighbouring floats are 2 apart, so 16777217 lies midway between 16777216 and
    // 16777218. In the next check 16777219 lies midway between 16777218 and 16777220, and there
    // the even choice is the upper one.
    EXPECT_EQ(ParseFloat("16777217"), 16777216.0f); // tie to even
    EXPECT_EQ(ParseFloat("16777219"), 16777220.0f);
    EXPECT_EQ(ParseDouble("0.1"), 0.1);
    EXPECT_EQ(ParseFloat("0.1"), 0.1f);
    EXPECT_EQ(ParseFloat("3.4028235e38"), std::numeric_limits<float>::max());
    EXPECT_THROW(ParseFloat("3.4028236e38"), OverflowException); // past the last rounding midpoint
    // The smallest float is about 1.4e-45, and 1e-45 is more than half of it, so it rounds up to
    // that value. 1e-50 is below half and becomes zero; unlike overflow, underflow is no error.
    EXPECT_EQ(ParseFloat("1e-45"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(ParseFloat("1e-50"), 0.0f);
    EXPECT_EQ(ParseDouble("1.7976931348623157e308"), std::numeric_limits<double>::max());
    // The digit in the 51st decimal place and the exponent cancel out, so the range can't be
    // judged from either part alone.
    EXPECT_EQ(ParseDouble("0.000000000000000000000000000000000000000000000000001e51"), 1.0);
    float f;
    EXPECT_FALSE(TryParseFloat("3.5e38", f));
    EXPECT_THROW(ParseFloat("3.5e38"), OverflowException);
    EXPECT_THROW(ParseDouble("1e309"), OverflowException);
    try {
        ParseFloat("twelve");
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Input string was not in a correct format.");
    }
    // Round trip of default text.
    for (double v : {0.1, 1.0 / 3, 1e-300, 123456.789e10, -2.5e-7}) EXPECT_EQ(ParseDouble(ToString(v)), v);
    for (float v : {0.1f, 1.0f / 3, 1e-30f, 3.4e38f, -7.25f}) EXPECT_EQ(ParseFloat(ToString(v)), v);
}

TEST(Parse, Integers) {
    struct Case { const char* text; NumberStyles styles; std::optional<int> value; };
    const NumberStyles integer = NumberStyles::Integer, number = NumberStyles::Number;
    // A fraction is accepted where the styles allow it, provided the value is whole: "1.000" is 1
    // and 1500e-2 is 15, but 1501e-2 would be 15.01 and fails. Leading zeros don't count towards
    // overflow. Hex text gives the bit pattern, so ffffffff is -1, while 1FFFFFFFF needs 33 bits
    // and fails; a sign or a 0x prefix is refused.
    const Case cases[] = {
        {"42", integer, 42},        {" -42 ", integer, -42},   {"+0", integer, 0},        {"2147483647", integer, 2147483647},
        {"-2147483648", integer, std::numeric_limits<int>::min()}, {"2147483648", integer, {}},
        {"-2147483649", integer, {}}, {"1,000", integer, {}},  {"1.0", integer, {}},      {"0x10", integer, {}},
        {"", integer, {}},          {"99999999999999999999999", integer, {}},
        {"1,000", number, 1000},    {"1.000", number, 1},      {"1.5", number, {}},       {"5-", number, -5},
        {"00000000000000000000042", integer, 42},
        {"1e3", integer | NumberStyles::AllowExponent, 1000},
        {"1500e-2", integer | NumberStyles::AllowExponent, 15},
        {"1501e-2", integer | NumberStyles::AllowExponent, {}},
        {"(7)", NumberStyles::Any, -7},
        {"FF", NumberStyles::HexNumber, 255},   {" ffffffff ", NumberStyles::HexNumber, -1},
        {"7FFFFFFF", NumberStyles::HexNumber, 2147483647}, {"1FFFFFFFF", NumberStyles::HexNumber, {}},
        {"-FF", NumberStyles::HexNumber, {}},   {"0xFF", NumberStyles::HexNumber, {}}, {"", NumberStyles::HexNumber, {}},
    };
    for (const Case& c : cases) {
        int v = -1;
        bool ok = TryParseInt(c.text, v, c.styles);
        EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
        if (ok && c.value) {
            EXPECT_EQ(v, *c.value) << c.text;
        }
        if (!ok) {
            EXPECT_EQ(v, 0) << c.text;
        }
    }

    std::int64_t l = 0;
    // Both ends of the range must parse. The minimum's magnitude is one more than the maximum, so
    // its digits can't be gathered as a positive int64 and negated afterwards.
    EXPECT_TRUE(TryParseLong("9223372036854775807", l));
    EXPECT_EQ(l, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(TryParseLong("-9223372036854775808", l));
    EXPECT_EQ(l, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(TryParseLong("9223372036854775808", l));
    EXPECT_TRUE(TryParseLong("FFFFFFFFFFFFFFFF", l, NumberStyles::HexNumber));
    EXPECT_EQ(l, -1);

    EXPECT_EQ(ParseInt(" 12 "), 12);
    EXPECT_THROW(ParseInt("99999999999"), OverflowException);
    EXPECT_THROW(ParseInt("12a"), FormatException);
    // The text is a valid number under these styles but no integer holds it, so it counts as
    // overflow and not as bad format.
    EXPECT_THROW(ParseLong("1.5", NumberStyles::Number), OverflowException);
}

TEST(Parse, InvalidStylesAndCultureSettings) {
    float f;
    int i;
    // A bad style argument is the caller's mistake, not bad input, so even the Try functions
    // throw. Hex doesn't apply to floats, can't be joined with a sign flag, and 4096 is not a
    // known flag.
    EXPECT_THROW(TryParseFloat("1", f, NumberStyles::HexNumber), ArgumentException);
    EXPECT_THROW(TryParseInt("1", i, NumberStyles::HexNumber | NumberStyles::AllowLeadingSign), ArgumentException);
    EXPECT_THROW(TryParseInt("1", i, NumberStyles(4096)), ArgumentException);

    NumberFormatInfo german;
    german.NumberDecimalSeparator = ",";
    german.NumberGroupSeparator = ".";
    german.CurrencySymbol = "\u20ac";
    double d = 0;
    EXPECT_TRUE(TryParseDouble("1.234,5 \u20ac", d, NumberStyles::Any, german));
    EXPECT_EQ(d, 1234.5);
    // In this culture the comma is the decimal separator, so the dot that follows it is a group
    // separator inside the fraction, which is refused.
    EXPECT_FALSE(TryParseDouble("1,234.5", d, NumberStyles::Float, german));
}

// Neither the C locale nor the C++ global locale changes how numbers are read or written.
TEST(Parse, IndependentOfProcessLocale) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The string holds group sizes as byte values, so "\3" means groups of three, not the
        // character 3.
        std::string do_grouping() const override { return "\3"; }
    };
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    std::string previousC = std::setlocale(LC_ALL, nullptr);
    // The locale takes ownership of the new facet and deletes it with the last reference. The
    // combined locale has no name, so installing it leaves the C locale to the loop below.
    std::locale previousCpp = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Locale names differ between systems, so the first one that installs is used. If none is
    // present, the C locale stays as it was and the checks cover just the C++ one.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name)) break;

    EXPECT_EQ(ParseDouble("1.5"), 1.5);
    EXPECT_EQ(ParseFloat("1,000.25"), 1000.25f);
    EXPECT_EQ(ToString(1.5), "1.5");
    EXPECT_EQ(ToString(1234.5f, "N2", NumberFormatInfo::InvariantInfo()), "1,234.50");
    EXPECT_EQ(Format("{0:F2} {1}", 0.25, 0.02), "0.25 0.02");

    // Both locales belong to the whole process, so they are put back for later tests. The checks
    // above use EXPECT, which carries on after a mismatch and so still reaches this point.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previousCpp);
}
