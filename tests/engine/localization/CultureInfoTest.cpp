/*
 * Checks the number formats, names and text casing that a culture name leads to, and how locale
 * values from the environment become culture names. Formatting takes its separators either from a
 * format passed in or from the current culture, which is one setting for the whole process. Tests
 * that change it must therefore put the invariant culture back: the fixture does so in its
 * destructor, and the casing test at its end.
 */
#include "engine/localization/CultureInfo.h"
#include "engine/localization/TextCase.h"

#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using engine::Format;
using engine::localization::CultureInfo;
using testkit::ScopedEnv;

// Restores the process's culture, which the formatter shares with every test.
class CultureTest : public ::testing::Test {
protected:
    // The destructor also runs when an ASSERT has ended the test early, so a failure does not
    // carry its culture into the next test.
    ~CultureTest() override { CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture()); }
};

struct NumberCase {
    const char* culture;
    const char* n1;       // {0:n1} of 1234567.5
    const char* n0;       // {0:n0} of -1234.5 (halves to even)
    const char* percent;  // {0:P1} of -0.125
    const char* currency; // {0:C} of -1234.5
};

TEST_F(CultureTest, NumberFormatsFollowTheCulturesData) {
    // The rows differ in more than separators: en-IN groups by three and then by two, tr-TR puts
    // the percent sign in front, ja-JP writes its currency without decimals, and de_CH shows that
    // an underscore in the name is accepted.
    const NumberCase cases[] = {
        {"en-US", "1,234,567.5", "-1,234", "-12.5%", "-$1,234.50"},
        {"de-DE", "1.234.567,5", "-1.234", "-12,5 %", "-1.234,50 €"},
        {"de_CH", "1\u2019234\u2019567.5", "-1\u2019234", "-12.5%", "-CHF 1\u2019234.50"},
        {"fr-FR", "1\u202f234\u202f567,5", "-1\u202f234", "-12,5 %", "-1\u202f234,50 €"},
        {"en-IN", "12,34,567.5", "-1,234", "-12.5%", "-\u20b91,234.50"},
        {"ja-JP", "1,234,567.5", "-1,234", "-12.5%", "-\uffe51,234"},
        {"tr-TR", "1.234.567,5", "-1.234", "-%12,5", "-\u20ba1.234,50"},
        {"sv-SE", "1\u00a0234\u00a0567,5", "\u22121\u00a0234", "\u221212,5 %", "\u22121\u00a0234,50 kr"},
        {"pt-BR", "1.234.567,5", "-1.234", "-12,5%", "-R$ 1.234,50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        const auto& info = CultureInfo::GetCultureInfo(c.culture).NumberFormat();
        EXPECT_EQ(Format(info, "{0:n1}", 1234567.5), c.n1);
        EXPECT_EQ(Format(info, "{0:n0}", -1234.5), c.n0);
        // Percent formats multiply by 100, so -0.125 reads as -12.5 in en-US.
        EXPECT_EQ(Format(info, "{0:P1}", -0.125), c.percent);
        EXPECT_EQ(Format(info, "{0:C}", -1234.5), c.currency);
    }
}

TEST_F(CultureTest, ArabicCulturesWriteLatinDigitsWithMatchingSeparators) {
    const auto& info = CultureInfo::GetCultureInfo("ar-EG").NumberFormat();
    // The Arabic-digit separators would be wrong next to the ASCII digits the formatter writes.
    EXPECT_EQ(info.NumberDecimalSeparator, ".");
    EXPECT_EQ(info.NumberGroupSeparator, ",");
    // Writing Latin digits does not change the direction of the culture's text.
    EXPECT_TRUE(CultureInfo::GetCultureInfo("ar-EG").IsRightToLeft());
}

TEST_F(CultureTest, CurrentCultureDrivesFormatUntilChanged) {
    EXPECT_EQ(Format("{0:n0}", 1234567), "1,234,567"); // invariant at start
    CultureInfo::SetCurrentCulture(CultureInfo::GetCultureInfo("de-DE"));
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "de-DE");
    // No format is passed, so the call reads the culture that is current at that moment.
    EXPECT_EQ(Format("{0:n1}", 1234.5), "1.234,5");
    EXPECT_EQ(engine::ToString(0.5, "P0"), "50 %");
    CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
    EXPECT_EQ(Format("{0:n1}", 1234.5), "1,234.5");
}

TEST_F(CultureTest, NamesLanguageAndRegion) {
    // Underscore and hyphen are both taken, and Name() answers with the hyphen.
    auto de = CultureInfo::GetCultureInfo("de_DE");
    EXPECT_EQ(de.Name(), "de-DE");
    EXPECT_EQ(de.TwoLetterISOLanguageName(), "de");
    EXPECT_EQ(de.TwoLetterISORegionName(), "DE");
    EXPECT_EQ(de.EnglishName(), "German (Germany)");
    EXPECT_EQ(de.NativeName(), "Deutsch (Deutschland)");
    // A language alone takes its likely region.
    EXPECT_EQ(CultureInfo::GetCultureInfo("pt").TwoLetterISORegionName(), "BR");
    EXPECT_EQ(CultureInfo::GetCultureInfo("ja-JP").AMDesignator(), "\u5348\u524d");
    EXPECT_EQ(CultureInfo::GetCultureInfo("en-US").PMDesignator(), "PM");

    const auto& invariant = CultureInfo::InvariantCulture();
    EXPECT_TRUE(invariant.IsInvariant());
    EXPECT_EQ(invariant.TwoLetterISOLanguageName(), "iv");
    EXPECT_EQ(invariant.NumberFormat().NumberDecimalSeparator, ".");
    EXPECT_TRUE(CultureInfo::GetCultureInfo("").IsInvariant());
}

TEST_F(CultureTest, UnsupportedNamesAreRefused) {
    for (const char* name : {"xx", "zz-ZZ", "not a culture", "-", "12"}) {
        SCOPED_TRACE(name);
        // The same bad name gives an empty result here and an exception from GetCultureInfo.
        EXPECT_FALSE(CultureInfo::TryGetCultureInfo(name));
        EXPECT_THROW(CultureInfo::GetCultureInfo(name), engine::ArgumentException);
    }
    // An unknown region of a known language still has the language's formats.
    EXPECT_EQ(CultureInfo::GetCultureInfo("de-XX").NumberFormat().NumberDecimalSeparator, ",");
}

TEST_F(CultureTest, PosixLocaleValues) {
    // The encoding after the dot and the modifier after the @ are cut off, and the underscore
    // becomes a hyphen: de_DE.UTF-8 gives de-DE.
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de-DE"}, {"pt_BR@euro", "pt-BR"}, {"en", "en"}, {"C", ""},
        {"POSIX", ""},            {"C.UTF-8", ""},         {"", ""},
    };
    for (auto [value, name] : cases) EXPECT_EQ(CultureInfo::NameFromPosixLocale(value), name) << value;
}

TEST_F(CultureTest, SystemCultureComesFromTheEnvironmentInPosixOrder) {
    // The two variables that outrank LANG are unset, so the settings of the machine running the
    // test cannot decide the result.
    ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt), lang("LANG", "fr_FR.UTF-8");
    ASSERT_TRUE(CultureInfo::FromEnvironment());
    EXPECT_EQ(CultureInfo::FromEnvironment()->Name(), "fr-FR");
    {
        ScopedEnv overrides("LC_ALL", "de_AT.UTF-8");
        EXPECT_EQ(CultureInfo::FromEnvironment()->Name(), "de-AT");
    }
    {
        // A C locale in LC_ALL still outranks LANG: the answer is no culture, not the fr-FR
        // further down the order.
        ScopedEnv c("LC_ALL", "C");
        EXPECT_FALSE(CultureInfo::FromEnvironment());
    }
}

} // namespace

namespace {

TEST(TextCase, UpperAndLowerCaseFollowTheCurrentCulture) {
    using engine::localization::CultureInfo;
    struct Case {
        const char* culture;
        const char* text;
        const char* upper;
        const char* lower;
    };
    // Casing may change the length, as ß becomes SS, and Turkish pairs i with İ and ı with I.
    // Markup gets no special treatment, so <b> turns into <B>.
    for (const Case& c : {Case{"en-US", "Fix the Reactor 1/3", "FIX THE REACTOR 1/3", "fix the reactor 1/3"},
             Case{"de-DE", "Straße öffnen", "STRASSE ÖFFNEN", "straße öffnen"},
             Case{"tr-TR", "Işık i", "IŞIK İ", "ışık i"}, Case{"en-US", "", "", ""},
             Case{"en-US", "X3 <b>", "X3 <B>", "x3 <b>"}}) {
        auto culture = CultureInfo::TryGetCultureInfo(c.culture);
        // A culture that is not available skips its row and does not fail the test.
        if (!culture) continue;
        CultureInfo::SetCurrentCulture(*culture);
        EXPECT_EQ(engine::localization::ToUpper(c.text), c.upper) << c.culture;
        EXPECT_EQ(engine::localization::ToLower(c.text), c.lower) << c.culture;
    }
    // There is no fixture here to restore the culture. The checks above are non-fatal, so this
    // line is reached even when one of them fails.
    CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
}

} // namespace
