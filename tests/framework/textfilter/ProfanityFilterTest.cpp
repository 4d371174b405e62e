/*
 * Checks a word filter that replaces disallowed terms with asterisks, one for each UTF-16 unit of
 * the input they cover. Matching runs on a normalized copy of the text, and a table of source
 * ranges carries each hit back to the original units, which is why the masked text keeps its
 * length. The table of mask cases and the surrogate and composition tests go through the whole
 * filter, while the tests after them pin down the steps it is built from: source lookup, code
 * point splitting, term quoting and match containment. The last test builds filters from an
 * authored asset and uses the UTF-8 overload.
 */
#include "framework/textfilter/ProfanityFilter.h"
#include "engine/core/FieldCodecs.h"
#include "framework/textfilter/ProfanityFilterSO.h"

#include "engine/assets/AssetDatabase.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using KestrumGames::TextFilter::ProfanityFilter;
using KestrumGames::TextFilter::ProfanityFilterSO;

namespace {

struct MaskCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<std::string> disallowed;
    std::vector<std::string> allowed;
    std::u16string text;
    std::u16string expected;
};

class ProfanityMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ProfanityMaskTest, MasksWhatMatchesAndKeepsTheRest) {
    const MaskCase& c = GetParam();
    ProfanityFilter filter(c.disallowed, c.allowed);
    std::u16string masked = filter.Filter(std::u16string_view(c.text));
    EXPECT_EQ(masked, c.expected);
    // Counts UTF-16 units and not visible letters, so a masked surrogate pair must leave two
    // asterisks.
    EXPECT_EQ(masked.size(), c.text.size());
}

// An allowed word protects a hit only when it covers all of it. In "catx" the hit is units 0 to 2
// and the allowed "atx" is units 1 to 3, so "cat" is still masked. Accents are dropped from the
// text but kept in the terms, so "cafe" finds an accented word while an accented term finds
// nothing. The ligature case matches four normalized letters that come from three units, hence
// three asterisks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfanityMaskTest,
    ::testing::Values(
        MaskCase{"InsideLongerWords", {"cat"}, {}, u"Cat concatenate", u"*** con***enate"},
        MaskCase{"AllowedWordProtects", {"cat"}, {"concatenate"}, u"Cat concatenate", u"*** concatenate"},
        MaskCase{"OverlapDoesNotProtect", {"cat"}, {"atx"}, u"catx", u"***x"},
        MaskCase{"ComposedAccentIgnored", {"cafe"}, {}, u"Caf\u00e9", u"****"},
        MaskCase{"AccentedTermMatchesNothing", {"caf\u00e9"}, {}, u"Caf\u00e9 cafe", u"Caf\u00e9 cafe"},
        // A base letter with a combining mark: the mark goes with its letter.
        MaskCase{"CombiningMarkMaskedWithLetter", {"cafe"}, {}, u"cafe\u0301!", u"*****!"},
        MaskCase{"FullWidthLetters", {"cat"}, {}, u"a\uff43\uff41\uff54b", u"a***b"},
        MaskCase{"LigatureHitThroughOneLetter", {"fish"}, {}, u"\ufb01sh", u"***"},
        MaskCase{"TermWithPunctuationIsLiteral", {"a.c"}, {}, u"abc a.c", u"abc ***"},
        MaskCase{"NoTerms", {}, {}, u"anything", u"anything"},
        MaskCase{"EmptyTermIgnored", {""}, {""}, u"text", u"text"},
        // Outside the basic plane: one code point, two units, two asterisks.
        MaskCase{"SupplementaryLetter", {"\U00020000b"}, {}, u"x\U00020000b", u"x***"},
        MaskCase{"MathBoldMatchesPlainLetter", {"ab"}, {}, u"\U0001D41A\U0001D41B", u"****"}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(ProfanityFilterTest, UnpairedSurrogatesNeverThrowAndStayInPlace) {
    ProfanityFilter filter({"cat"}, {});
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {std::u16string(u"cat") + char16_t(0xD800), std::u16string(u"***") + char16_t(0xD800)},
        {char16_t(0xDC00) + std::u16string(u"cat"), char16_t(0xDC00) + std::u16string(u"***")},
        {std::u16string(u"ca") + char16_t(0xD83D) + u"t", std::u16string(u"ca") + char16_t(0xD83D) + u"t"},
        {std::u16string(1, char16_t(0xDFFF)), std::u16string(1, char16_t(0xDFFF))},
        // A trail before a lead is two lone surrogates, not a pair.
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)} + u"cat",
         std::u16string{char16_t(0xDC00), char16_t(0xD800)} + u"***"},
        // A combining mark right after a lone surrogate has no base letter to join.
        {std::u16string{char16_t(0xD800), char16_t(0x0301)} + u"cat",
         std::u16string{char16_t(0xD800), char16_t(0x0301)} + u"***"},
    };
    for (const Case& c : cases) {
        std::u16string masked;
        // The assignment sits inside the macro so that the result can be compared below. After a
        // throw it would still be empty and the comparison would fail too.
        EXPECT_NO_THROW(masked = filter.Filter(std::u16string_view(c.text)));
        EXPECT_EQ(masked, c.expected);
    }
}

TEST(ProfanityFilterTest, TextThatComposesShorterKeepsTheInputLength) {
    // Hangul jamo compose into one syllable; a decomposed e-acute into one letter. The
    // lookup points at the whole run, so the mask covers exactly the player's units.
    ProfanityFilter filter({"\uac00", "e"}, {});
    // Six units that compose to four characters. The syllable and the accented letter each come
    // from two units, so each is masked by two asterisks.
    std::u16string text = u"\u1100\u1161 e\u0301x";
    std::u16string masked = filter.Filter(std::u16string_view(text));
    EXPECT_EQ(masked, u"** **x");
}

TEST(ProfanityFilterTest, LookupPointsBackAtTheProducingCodePoint) {
    auto lookup = ProfanityFilter::NormalizeWithLookup(u"\ufb01\u00e9\U0001D400");
    EXPECT_EQ(lookup.normalized, u"fieA");
    // One pair per normalized letter, giving the start and the end (exclusive) of its source in
    // input units. The ligature yields two letters with the same range 0 to 1, and the last letter
    // spans 2 to 4 because it is a surrogate pair.
    std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 1}, {1, 2}, {2, 4}};
    EXPECT_EQ(lookup.sources, expected);
}

TEST(ProfanityFilterTest, CodepointsSplitPairsAndKeepLoneSurrogates) {
    std::u16string text = std::u16string(u"a\U0001F600") + char16_t(0xD800) + u"b";
    std::vector<std::pair<std::u16string, int>> seen;
    for (auto [cp, index] : ProfanityFilter::GetUnicodeCodepoints(text)) seen.emplace_back(std::u16string(cp), index);
    // Indexes count units: the emoji starts at 1 and takes two, so the lone surrogate is at 3.
    std::vector<std::pair<std::u16string, int>> expected = {
        {u"a", 0}, {u"\U0001F600", 1}, {std::u16string(1, char16_t(0xD800)), 3}, {u"b", 4}};
    EXPECT_EQ(seen, expected);
}

TEST(ProfanityFilterTest, SanitizeComposesAndQuotesPunctuation) {
    EXPECT_EQ(ProfanityFilter::SanitizeTerm(u"e\u0301(x)*"), u"\u00e9\\(x\\)\\*");
    // The backslash itself is doubled, so a term cannot open a \Q quoting run in the pattern.
    EXPECT_EQ(ProfanityFilter::SanitizeTerm(u"\\Q"), u"\\\\Q");
}

TEST(ProfanityFilterTest, MatchContainment) {
    using M = ProfanityFilter::Match;
    // A match is a start and a length, with the containing one passed first. {2, 5} covers 2 to 6,
    // so {3, 2} lies inside and an equal match counts as contained. {1, 3} starts too early, and
    // {5, 3} runs on to 7.
    EXPECT_TRUE(ProfanityFilter::MatchContainsMatch(M{2, 5}, M{2, 5}));
    EXPECT_TRUE(ProfanityFilter::MatchContainsMatch(M{2, 5}, M{3, 2}));
    EXPECT_FALSE(ProfanityFilter::MatchContainsMatch(M{2, 5}, M{1, 3}));
    EXPECT_FALSE(ProfanityFilter::MatchContainsMatch(M{2, 5}, M{5, 3}));
}

class ProfanityFilterAsset : public testkit::WorldFixture {};

TEST_F(ProfanityFilterAsset, AuthoredListsFilterUtf8Text) {
    // The asset's type has to be registered before the load can create it.
    KestrumGames::TextFilter::RegisterTextFilterTypes();
    auto* asset = engine::AssetDatabase::Load<ProfanityFilterSO>("ui/ProfanityFilter.asset.json");
    ASSERT_NE(asset, nullptr);
    ProfanityFilter filter = asset->CreateFilter();
    // The u-umlaut is two bytes in UTF-8 but one UTF-16 unit, so the five-byte word gets four
    // asterisks.
    EXPECT_EQ(filter.Filter(std::string_view("You D\xc3\xbcmb dumbbell")), "You **** dumbbell");

    asset->disallowedTerms = {"cat"};
    asset->allowedTerms = {};
    // Made anew after the lists change, so the check below runs on the new terms. Its input
    // literal is split after \xff because the hex escape would otherwise take in the "c" and "a"
    // as digits.
    ProfanityFilter fresh = asset->CreateFilter();
    // Invalid bytes come through as the replacement character and never fail.
    EXPECT_EQ(fresh.Filter(std::string_view("\xff" "cat")), "\xef\xbf\xbd***");
}

} // namespace
