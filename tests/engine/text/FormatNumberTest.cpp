/*
 * Pins down the exact text that ToString gives for numbers: the default form, standard specifiers
 * with an optional precision, and custom digit patterns. Larger sets of cases sit in tables of
 * value, format and expected text, which one loop runs through, printing the failing row. Inv()
 * passes the invariant culture explicitly, so those results don't hang on the current one. The
 * culture test replaces the shared current culture and has to put it back, because code that runs
 * later in the same process reads the same setting.
 */
#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace engine;

namespace {
const NumberFormatInfo& Inv() { return NumberFormatInfo::InvariantInfo(); }
} // namespace

// The text must be the fewest digits that read back as the same value, so 0.1 + 0.2 needs all 17
// digits while 0.1f needs one. Doubles turn to an exponent at 1e15 and below 0.0001. For floats
// size alone doesn't decide: 1e7f gives 1E+07, yet the larger 12345678 stays plain. Negative zero
// loses its sign.
TEST(FormatNumber, DefaultTextIsShortestRoundTrip) {
    struct D { double v; const char* text; };
    const D doubles[] = {
        {7, "7"}, {0.02, "0.02"}, {-0.5, "-0.5"}, {1e-5, "1E-05"}, {0.0001, "0.0001"}, {1e15, "1E+15"},
        {1e14, "100000000000000"}, {123.456, "123.456"}, {0.1 + 0.2, "0.30000000000000004"},
        {1.5e300, "1.5E+300"}, {-2.5e-10, "-2.5E-10"}, {-0.0, "0"}, {0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"}, {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const D& d : doubles) EXPECT_EQ(ToString(d.v), d.text) << d.text;

    struct F { float v; const char* text; };
    const F floats[] = {
        {0.1f, "0.1"}, {0.3f, "0.3"}, {7.0f, "7"}, {1e7f, "1E+07"}, {1234567.0f, "1234567"},
        {12345678.0f, "12345678"}, {3.4028235e38f, "3.4028235E+38"}, {1e-5f, "1E-05"}, {-0.02f, "-0.02"},
        {1.17549435e-38f, "1.1754944E-38"},
    };
    for (const F& f : floats) EXPECT_EQ(ToString(f.v), f.text) << f.text;

    EXPECT_EQ(ToString(-42), "-42");
    // The magnitude 9223372036854775808 doesn't fit in int64, so negating the value in its own
    // type before printing the digits would overflow.
    EXPECT_EQ(ToString(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(ToString(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(ToString(true), "True");
}

TEST(FormatNumber, StandardSpecifiersRoundHalfToEven) {
    struct Case { double v; const char* format; const char* text; };
    // Rounding works on the exact binary value, and only a true tie goes to the even digit: 0.125
    // gives 0.12 and 0.375 gives 0.38. 1.005 is stored slightly below that, so it gives 1.00.
    // 12.345 is stored slightly above, so P0 gives 1,235; multiplying by 100 as a double first
    // would land on exactly 1234.5 and round to 1,234. A carry may add a digit (9.96 to 10.0), a
    // group (999.5 to 1,000) or an exponent step (9.999 to 1.00E+001). The minus sign goes when
    // the rounded result is zero.
    const Case cases[] = {
        {2.5, "F0", "2"},        {3.5, "F0", "4"},           {-2.5, "F0", "-2"},        {0.125, "F2", "0.12"},
        {0.375, "F2", "0.38"},   {1.005, "F2", "1.00"},      {1234.5678, "F1", "1234.6"}, {-0.001, "F2", "0.00"},
        {5, "F", "5.00"},        {0.5, "f3", "0.500"},       {9.96, "F1", "10.0"},       {-9.96, "F1", "-10.0"},
        {1234567.891, "n0", "1,234,568"}, {1234567.891, "n1", "1,234,567.9"}, {1234567.891, "n2", "1,234,567.89"},
        {-1234.5, "N0", "-1,234"}, {999.5, "N0", "1,000"},   {0.0, "N2", "0.00"},      {123, "N0", "123"},
        {-0.4, "N0", "0"},       {1e21, "N0", "1,000,000,000,000,000,000,000"},
        {0.125, "P0", "12 %"},   {0.5, "P1", "50.0 %"},      {-0.25, "P0", "-25 %"},    {1.0, "P", "100.00 %"},
        {12.345, "P0", "1,235 %"}, {0.00125, "P1", "0.1 %"},
        {12345.678, "E2", "1.23E+004"}, {0, "E", "0.000000E+000"}, {-0.00012, "e3", "-1.200e-004"},
        {9.999, "E2", "1.00E+001"},
        {12345.678, "G3", "1.23E+04"}, {0.000012345, "G3", "1.23E-05"}, {1.5, "G", "1.5"}, {0.1, "R", "0.1"},
        {1234.5, "C", "\u00a41,234.50"}, {-1234.5, "C", "(\u00a41,234.50)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToString(c.v, c.format, Inv()), c.text) << c.v << " " << c.format;

    EXPECT_EQ(ToString(2.5f, "F0", Inv()), "2");
    EXPECT_EQ(ToString(0.1f, "F10", Inv()), "0.1000000015"); // the float's exact value
    EXPECT_EQ(ToString(12345.0f, "N0", Inv()), "12,345");
    EXPECT_EQ(ToString(std::numeric_limits<double>::quiet_NaN(), "F2", Inv()), "NaN");
}

// D pads the digits and leaves the sign out of the count, so -5 with D3 is -005. The other numeric
// specifiers treat an integer like a floating-point value, as in 100 with N giving 100.00.
TEST(FormatNumber, IntegerSpecifiers) {
    EXPECT_EQ(ToString(5, "D3", Inv()), "005");
    EXPECT_EQ(ToString(-5, "D3", Inv()), "-005");
    EXPECT_EQ(ToString(0, "D2", Inv()), "00");
    EXPECT_EQ(ToString(123, "D", Inv()), "123");
    EXPECT_EQ(ToString(255, "X", Inv()), "FF");
    EXPECT_EQ(ToString(255, "x4", Inv()), "00ff");
    // Hex shows the two's complement bits at the width of the argument's type, so the same -1
    // gives 8 digits as an int and 16 as an int64.
    EXPECT_EQ(ToString(-1, "X", Inv()), "FFFFFFFF");
    EXPECT_EQ(ToString(std::int64_t(-1), "X", Inv()), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(ToString(std::uint8_t(200), "X", Inv()), "C8");
    EXPECT_EQ(ToString(-1234567, "n0", Inv()), "-1,234,567");
    EXPECT_EQ(ToString(100, "N", Inv()), "100.00");
    EXPECT_EQ(ToString(12, "P0", Inv()), "1,200 %");
    // G3 keeps three significant digits; 12345 has five before the point, so it switches to an
    // exponent, while 123 with G5 fits and stays plain.
    EXPECT_EQ(ToString(12345, "G3", Inv()), "1.23E+04");
    EXPECT_EQ(ToString(123, "G5", Inv()), "123");
    EXPECT_EQ(ToString(1234, "E1", Inv()), "1.2E+003");
    EXPECT_EQ(ToString(-25, "F1", Inv()), "-25.0");

    // Specifiers depend on the kind of argument: R is refused for integers, D and X for
    // floating-point values. An unknown letter or a precision of 1000 raises the same exception
    // type.
    EXPECT_THROW(ToString(5, "R", Inv()), FormatException);
    EXPECT_THROW(ToString(1.5, "D2", Inv()), FormatException);
    EXPECT_THROW(ToString(1.5, "X", Inv()), FormatException);
    EXPECT_THROW(ToString(1.5, "Q", Inv()), FormatException);
    EXPECT_THROW(ToString(1.5, "F1000", Inv()), FormatException);
    try {
        ToString(1.5, "Z", Inv());
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Format specifier was invalid.");
    }
}

TEST(FormatNumber, CustomPatterns) {
    struct Case { double v; const char* format; const char* text; };
    // A comma between digit places turns on grouping, but one after the last digit place divides
    // by 1000: 1234567 with "#,##0,K" becomes 1234.567 and prints 1,235K. Sections split by
    // semicolons serve positive, negative and zero values, and the negative one brings its own
    // sign. A value that rounds to zero moves to the zero section, as -0.001 does. Digits fill the
    // places from the right, so nine digits in the ten-place phone pattern leave two for the
    // brackets.
    const Case cases[] = {
        {5.25, "00.0", "05.2"},           {5.35, "00.0", "05.3"},            {0.5, "0.0", "0.5"},
        {3.14159, "0.####", "3.1416"},    {2, "0.####", "2"},                 {1.5, "0.####", "1.5"},
        {1234567, "#,##0", "1,234,567"},  {1234, "0,0", "1,234"},            {0.5, "#.##", ".5"},
        {0, "#", ""},                     {0, "0", "0"},                      {1.5, "0", "2"},
        {2.5, "0", "2"},                  {0.256, "0.0%", "25.6%"},           {0.0125, "0.0\u2030", "12.5\u2030"},
        {1234567, "#,##0,K", "1,235K"},   {1234567, "0,,", "1"},              {-1234.5, "#,##0.0", "-1,234.5"},
        {-5, "0;(0)", "(5)"},             {5, "0;(0)", "5"},                  {0, "0;(0);'zero'", "zero"},
        {-0.001, "0.0;(0.0);zero", "zero"}, {-0.001, "0.0", "0.0"},          {5, "'#'0", "#5"},
        {5, "\\#0", "#5"},                {-5, "'x'0", "-x5"},                {1234.5, "0.00E+00", "1.23E+03"},
        {0.00012, "0.0e0", "1.2e-4"},     {123456789, "(###) ###-####", "(12) 345-6789"},
        {42, "0 km", "42 km"},            {7, "000", "007"},                  {0.999, "0.00", "1.00"},
        {42, "'{0}' 0", "{0} 42"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToString(c.v, c.format, Inv()), c.text) << c.v << " " << c.format;
    EXPECT_EQ(ToString(3.25f, "0.0", Inv()), "3.2");
    EXPECT_EQ(ToString(-42, "0.00", Inv()), "-42.00");
    // The trailing comma scales 1500 to 1.5, a tie that goes to the even 2.
    EXPECT_EQ(ToString(1500, "#,##0,", Inv()), "2");
}

TEST(FormatNumber, CultureHookChangesSeparatorsAndGroups) {
    NumberFormatInfo german;
    german.NumberDecimalSeparator = ",";
    german.NumberGroupSeparator = ".";
    EXPECT_EQ(ToString(1234567.5, "N1", german), "1.234.567,5");
    EXPECT_EQ(ToString(1234567.5, "#,##0.00", german), "1.234.567,50");
    EXPECT_EQ(ToString(0.5, "P0", german), "50 %");

    NumberFormatInfo indian;
    // Sizes apply from the right and the last one repeats: 789, then 56, 34 and 12.
    indian.NumberGroupSizes = {3, 2};
    EXPECT_EQ(ToString(123456789, "N0", indian), "12,34,56,789");
    NumberFormatInfo once;
    // A size of 0 ends the grouping, so what is left after the first three digits stays in one
    // run.
    once.NumberGroupSizes = {3, 0};
    EXPECT_EQ(ToString(123456789, "N0", once), "123456,789");

    // The current culture is the invariant one until replaced.
    EXPECT_EQ(ToString(1234.5, "N1"), "1,234.5");
    NumberFormatInfo::SetCurrentInfo(german);
    EXPECT_EQ(ToString(1234.5, "N1"), "1.234,5");
    EXPECT_EQ(ToString(1234.5), "1234.5"); // default text stays invariant
    // Puts a default-constructed culture back, which the next check shows to write numbers the
    // invariant way again.
    NumberFormatInfo::SetCurrentInfo(NumberFormatInfo());
    EXPECT_EQ(ToString(1234.5, "N1"), "1,234.5");
}
