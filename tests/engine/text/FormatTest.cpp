/*
 * Checks how Format fills numbered placeholders, with alignment, specifiers and escaped braces,
 * and how it reports bad format strings. Numbers follow the specifier rules of ToString, while
 * other types supply their own text through a member or a free function. Format throws on an error
 * and TryFormat returns an empty optional instead. The last test changes the shared current
 * culture and restores it before its final checks.
 */
#include "engine/math/Color.h"
#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/math/Vector3.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {
struct Named {
    std::string name;
    std::string ToString() const { return "Named(" + name + ")"; }
};
namespace game {
enum class Kind { Ape, Ship };
// Declared in the enum's own namespace because Format can find it only by argument-dependent
// lookup: its header knows nothing of this file.
std::string ToString(Kind k) { return k == Kind::Ape ? "Ape" : "Ship"; }
} // namespace game

const char* kIndexError =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
const char* kMalformed = "Input string was not in a correct format.";
} // namespace

TEST(Format, PlaceholdersAlignmentAndEscapes) {
    struct Case { std::string expected, actual; };
    const std::string text = "text";
    // Each Format call runs while the table is built, so an exception from one row ends the test
    // before any row is compared. A width pads but never cuts, and counts characters, not bytes:
    // the two-byte é in width 3 gets two spaces. A null C string gives empty text, surplus
    // arguments are ignored, and a specifier on a vector applies to each component.
    const Case cases[] = {
        {"3 of 5", Format("{0} of {1}", 3, 5)},
        {"bab", Format("{1}{0}{1}", "a", std::string("b"))},
        {"{0} 1", Format("{{0}} {0}", 1)},
        {"{5}", Format("{{{0}}}", 5)},
        {"[   42|42   ]", Format("[{0,5}|{0,-5}]", 42)},
        {"[   3.1]", Format("[{0,6:F1}]", 3.14159)},
        {"[7 ]", Format("[{0 , -2 }]", 7)},
        {"[ab]", Format("[{0,1}]", "ab")},
        {"12,345 km, 2.2s", Format("{0:n0} km, {1:F1}s", 12345, 2.25)},
        {"-1,234.50", Format("{0:N2}", -1234.5)},
        {"0.1 1E-05 7", Format("{0} {1} {2}", 0.1f, 1e-05, 7.0)},
        {"True False", Format("{0} {1}", true, false)},
        {"x|text|", Format("{0}|{1}|{2}", 'x', text, static_cast<const char*>(nullptr))},
        {"(1.00, 2.00, 3.00)", Format("{0}", Vector3(1, 2, 3))},
        {"(1.0, 2.0, 3.0)", Format("{0:F1}", Vector3(1, 2, 3))},
        {"RGBA(1.000, 0.000, 0.000, 1.000)", Format("{0}", Color::red)},
        {"Named(bob)", Format("{0:ignored}", Named{"bob"})},
        {"Ship", Format("{0}", game::Kind::Ship)},
        {"  \xc3\xa9|", Format("{0,3}|", "\xc3\xa9")},
        {"no items", Format("no items", 1, 2)},
        {"FF 007", Format("{0:X} {1:D3}", 255u, std::int16_t(7))},
        {"50.0 %", Format("{0:P1}", 0.5f)},
        {"12.3%", Format("{0:0.0}%", 12.345)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, ErrorsRaiseFormatException) {
    struct Case { const char* format; const char* message; };
    // Spaces may follow the index but not precede it, so "{ 0}" is malformed. With one argument
    // only index 0 exists. An index of 999999 is still read as a number and found out of range,
    // while 1000000 is refused as malformed.
    const Case cases[] = {
        {"{0", kMalformed},     {"{0}}", kMalformed},     {"}", kMalformed},       {"a { b", kMalformed},
        {"{a}", kMalformed},    {"{ 0}", kMalformed},     {"{0,}", kMalformed},    {"{0,-}", kMalformed},
        {"{0:{}", kMalformed},  {"{-1}", kMalformed},     {"{0:F2", kMalformed},   {"{1}", kIndexError},
        {"{0} {2}", kIndexError}, {"{1000000}", kMalformed}, {"{999999}", kIndexError},
    };
    for (const Case& c : cases) {
        try {
            Format(c.format, "only");
            ADD_FAILURE() << "no exception for " << c.format;
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), c.message) << c.format;
        }
    }
    // A specifier that the argument's type refuses surfaces from Format as the same exception type
    // as a malformed string.
    EXPECT_THROW(Format("{0:D2}", 1.5), FormatException);
    EXPECT_FALSE(TryFormat("{0} {1}", 1).has_value());
    EXPECT_FALSE(TryFormat("{0:D2}", 1.5).has_value());
    EXPECT_EQ(TryFormat("{0} {1}", 1, 2).value_or(""), "1 2");
}

TEST(Format, CultureComesFirstOrFromCurrentInfo) {
    NumberFormatInfo german;
    german.NumberDecimalSeparator = ",";
    german.NumberGroupSeparator = ".";
    // A leading NumberFormatInfo is taken as the culture and not as argument 0, so {0} is 1234.5.
    // It also reaches {1}, which has no specifier.
    EXPECT_EQ(Format(german, "{0:n2} / {1}", 1234.5, 0.25), "1.234,50 / 0,25");
    // Vectors keep their fixed invariant form in any culture.
    EXPECT_EQ(Format(german, "{0}", Vector3(0.5f, 0, 0)), "(0.50, 0.00, 0.00)");
    NumberFormatInfo::SetCurrentInfo(german);
    EXPECT_EQ(Format("{0:F1}", 2.25), "2,2");
    NumberFormatInfo::SetCurrentInfo(NumberFormatInfo());
    EXPECT_EQ(Format("{0:F1}", 2.25), "2.2");
    EXPECT_EQ(Format(NumberFormatInfo::InvariantInfo(), "{0},ScaleVector2(x={1},y={2})", "Look", 7.0f, 0.5f),
              "Look,ScaleVector2(x=7,y=0.5)");
}
