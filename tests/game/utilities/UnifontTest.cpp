/*
 * Checks the lookup from icon names to private-use characters: a few known pairs, the refusal of
 * near misses, and a pass over the whole table for range and uniqueness.
 */
#include "engine/ui/Utf16.h"
#include "game/utilities/Unifont.h"
#include "game/utilities/UnifontTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Gives 0 unless the lookup yields exactly one UTF-16 unit, so an unknown name fails the
// comparison with a real code point.
char16_t Glyph(std::string_view name) {
    std::u16string units = engine::ui::ToUtf16(Unifont::FindByName(name));
    return units.size() == 1 ? units[0] : char16_t(0);
}

TEST(Unifont, KnownNamesGiveTheirCodePoint) {
    const struct {
        const char* name;
        char16_t codepoint;
    } cases[] = {
        {"emo-happy", 0xE800},   {"odnoklassniki-rect-1", 0xEE84}, {"down-open-2", 0xF004}, {"logo-db", 0xF603},
        {"magnet", 0xE8BA},      {"sun-inv-1", 0xEBE1},            {"bluetooth-b", 0xF294}, {"star-half_empty", 0xF024},
        {"star-half-1", 0xF022},
    };
    for (const auto& c : cases) EXPECT_EQ(Glyph(c.name), c.codepoint) << c.name;
}

TEST(Unifont, OnlyTheExactWholeNameMatches) {
    for (const char* name : {"Magnet", " magnet", "magnet ", "mag", "magnets", ""}) {
        EXPECT_EQ(Unifont::FindByName(name), "") << '"' << name << '"';
    }
    // A default string_view has a null data pointer, unlike the empty literal above.
    EXPECT_EQ(Unifont::FindByName(std::string_view()), "");
}

TEST(Unifont, TableIsOneToOneOnPrivateUseCharacters) {
    std::set<char16_t> seen;
    for (const auto& row : Orvane::Utilities::UnifontTable::kRows) {
        std::u16string units = engine::ui::ToUtf16(Unifont::FindByName(row.name));
        ASSERT_EQ(units.size(), 1u) << row.name;
        EXPECT_GE(units[0], 0xE800) << row.name;
        EXPECT_LE(units[0], 0xF603) << row.name;
        seen.insert(units[0]);
    }
    // Two rows sharing a character would collapse in the set. The run checked below holds 1669 of
    // these, from 0xE800 to 0xEE84 inclusive.
    EXPECT_EQ(seen.size(), 2317u);
    // The first run has no gap.
    for (char16_t cp = 0xE800; cp <= 0xEE84; ++cp) EXPECT_TRUE(seen.count(cp)) << std::hex << int(cp);
}

} // namespace
