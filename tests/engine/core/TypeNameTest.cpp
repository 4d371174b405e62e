/*
 * Checks the text produced for type names and enum values, and the parsing of enum text back into
 * values. The sample types cover nesting, templates, anonymous namespaces, negative and sparse
 * values, and several underlying types. Two EnumTraits specializations adjust how an enum is
 * searched: one widens the range of values, the other marks the enum as flags. Two static_asserts
 * show that the names are available at compile time, and the remaining checks run as table-driven
 * or single expectations.
 */
#include "engine/base/Exceptions.h"
#include "engine/core/TypeName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KestrumGames::Services {
class DynamicServiceRegistry {};
// Gives a name with template arguments in the middle, so that the short name has to find the last
// separator outside the angle brackets.
template <class T, int N>
struct Pool {
    struct Slot {};
};
} // namespace KestrumGames::Services

namespace {
struct Hidden {};
enum class Slot { Player1 = 1, Player2 = 2 };
} // namespace

namespace names {
// The values have gaps and are not declared in ascending order: Behind is last but has the lowest
// value. The tests for unnamed values and for sorting depend on both.
enum class Fade { FadeIn, FadeOut, Hold = 7, Behind = -3 };
// Gamepad is above 127, so it would turn negative if it were handled as a signed 8-bit number.
enum Device : std::uint8_t { Keyboard = 1, Gamepad = 200 };
enum class Far : int { Low = 0, High = 4000 };
enum class Bits : std::uint32_t { None = 0, A = 1, B = 2, C = 4, Top = 1u << 20 };
// Has the same Top as Bits but no flags trait, which makes it the counterpart that shows what the
// trait does.
enum class Unbits : std::uint32_t { None = 0, Top = 1u << 20 };
} // namespace names

// A specialization must be declared before the first use that would instantiate the general
// template for that enum, so both stand ahead of the tests.
template <>
struct engine::EnumTraits<names::Far> {
    // Extends the range of values searched for names far enough to include High.
    static constexpr long long min = 0, max = 4000;
};
template <>
struct engine::EnumTraits<names::Bits> {
    // Lets single bits above the normal range be found, and lets the parser accept comma-separated
    // lists.
    static constexpr bool flags = true;
};

using namespace engine;

// Evaluated by the compiler, so a mismatch stops the build instead of failing a test.
static_assert(TypeName<KestrumGames::Services::DynamicServiceRegistry>() ==
              "KestrumGames::Services::DynamicServiceRegistry");
static_assert(TryGetEnumName(names::Fade::FadeOut) == "FadeOut");

// Short names drop only the outer scopes. Template arguments keep their full qualification, as the
// row for Pool with a class argument shows.
TEST(TypeName, QualifiedNamesReadAsInSource) {
    using namespace KestrumGames::Services;
    struct Case {
        std::string_view actual, expected;
    } cases[] = {
        {TypeName<DynamicServiceRegistry>(), "KestrumGames::Services::DynamicServiceRegistry"},
        {TypeName<Pool<std::string, 3>::Slot>(), "KestrumGames::Services::Pool<std::string, 3>::Slot"},
        {TypeName<std::vector<std::vector<long>>>(), "std::vector<std::vector<long>>"},
        {TypeName<std::map<std::string, unsigned long>>(), "std::map<std::string, unsigned long>"},
        {TypeName<Hidden>(), "(anonymous namespace)::Hidden"},
        {TypeName<names::Fade>(), "names::Fade"},
        {TypeName<int>(), "int"},
        {ShortTypeName<DynamicServiceRegistry>(), "DynamicServiceRegistry"},
        {ShortTypeName<Pool<std::string, 3>::Slot>(), "Slot"},
        {ShortTypeName<Pool<DynamicServiceRegistry, 1>>(), "Pool<KestrumGames::Services::DynamicServiceRegistry, 1>"},
        {ShortTypeName<Hidden>(), "Hidden"},
        {ShortTypeName<int>(), "int"},
    };
    for (auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(EnumName, NamesAndNumbersForUnnamedValues) {
    EXPECT_EQ(EnumName(names::Fade::FadeIn), "FadeIn");
    EXPECT_EQ(EnumName(names::Fade::Hold), "Hold");
    EXPECT_EQ(EnumName(names::Fade::Behind), "Behind");
    // Lies in the gap between FadeOut (1) and Hold (7), so the number itself is returned.
    EXPECT_EQ(EnumName(static_cast<names::Fade>(3)), "3");
    EXPECT_EQ(EnumName(static_cast<names::Fade>(-400)), "-400"); // outside the probed range
    EXPECT_EQ(EnumName(Slot::Player2), "Player2");                 // enum in an anonymous namespace
    EXPECT_EQ(EnumName(static_cast<Slot>(-1)), "-1");
    EXPECT_EQ(EnumName(names::Gamepad), "Gamepad");               // unscoped, unsigned 8-bit
    EXPECT_EQ(EnumName(names::Far::High), "High");                // range from the trait
    EXPECT_EQ(EnumName(names::Bits::Top), "Top");                 // single bit above the range
    EXPECT_EQ(EnumName(names::Unbits::Top), std::to_string(1u << 20)); // not a flags enum: not probed
    EXPECT_EQ(EnumName(static_cast<names::Bits>(3)), "3");        // a combination has no name
    // A value can be held by the enum type without being defined: 2 has no enumerator.
    EXPECT_FALSE(IsEnumDefined(static_cast<names::Fade>(2)));
    EXPECT_TRUE(IsEnumDefined(names::Fade::FadeOut));
}

TEST(EnumName, ValuesAscendByValue) {
    constexpr auto values = EnumValues<names::Fade>();
    ASSERT_EQ(values.size(), 4u);
    // Sorted by value, the order is -3, 0, 1, 7, so the enumerator declared last comes first.
    EXPECT_EQ(values[0], names::Fade::Behind);
    EXPECT_EQ(values[1], names::Fade::FadeIn);
    EXPECT_EQ(values[2], names::Fade::FadeOut);
    EXPECT_EQ(values[3], names::Fade::Hold);
    auto entries = EnumEntries<names::Bits>();
    // None, A, B, C and Top. The last is found through the flags trait, although it is far from
    // the others.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[4].name, "Top");
    EXPECT_EQ(entries[4].value, names::Bits::Top);
}

TEST(EnumName, Parse) {
    struct Case {
        std::string_view text;
        bool ignoreCase;
        // An empty optional means that the text must be rejected.
        std::optional<names::Fade> expected;
    } cases[] = {
        {"FadeIn", false, names::Fade::FadeIn},
        {"  Hold ", false, names::Fade::Hold},
        {"fadeout", false, std::nullopt},
        {"fadeout", true, names::Fade::FadeOut},
        {"FADEIN", true, names::Fade::FadeIn},
        {"7", false, names::Fade::Hold},
        {"-3", false, names::Fade::Behind},
        {"42", false, static_cast<names::Fade>(42)}, // numbers pass even without a name
        {"99999999999", false, std::nullopt},        // does not fit the underlying type
        {"Fade", false, std::nullopt},
        {"", false, std::nullopt},
        {"FadeIn, FadeOut", false, std::nullopt}, // lists only for flags enums
        {"+-3", false, std::nullopt},
        {"3x", false, std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(TryParseEnum<names::Fade>(c.text, c.ignoreCase), c.expected) << c.text;

    // A is 1 and C is 4, so the list combines to 5.
    EXPECT_EQ(TryParseEnum<names::Bits>("A, C"), static_cast<names::Bits>(5));
    EXPECT_EQ(TryParseEnum<names::Bits>("b,top", true), static_cast<names::Bits>(2u | (1u << 20)));
    // An empty item between commas rejects the whole list; A and C are not returned on their own.
    EXPECT_EQ(TryParseEnum<names::Bits>("A,,C"), std::nullopt);
    // The underlying type holds 0 to 255, so this and the -1 below fall just outside either end.
    EXPECT_EQ(TryParseEnum<names::Device>("256"), std::nullopt);
    EXPECT_EQ(TryParseEnum<names::Device>("-1"), std::nullopt);

    // Starts at a value other than zero, so that a failed parse resetting the output would be
    // noticed.
    names::Fade out = names::Fade::Hold;
    EXPECT_FALSE(TryParseEnum("Nope", false, out));
    EXPECT_EQ(out, names::Fade::Hold); // untouched on failure
    EXPECT_EQ(ParseEnum<names::Fade>("FadeOut"), names::Fade::FadeOut);
    try {
        ParseEnum<names::Fade>("Nope");
        // Reached only if no exception was thrown.
        FAIL() << "expected an ArgumentException";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Requested value 'Nope' was not found.");
    }
}
