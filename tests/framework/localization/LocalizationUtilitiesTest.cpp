/*
 * Exercises translation lookup, culture-dependent formatting and ordinal markers against four
 * small language files. The fixture writes languages.json and one term file per language into a
 * temporary folder, then points LocalizationManager at that folder. The tests call
 * LocalizationUtilities, whose answers change with the manager's current language. The source
 * folder and the current culture outlive a single test, so the destructor resets both. The ordinal
 * table at the end needs none of this setup and runs as a plain TEST.
 */
#include "framework/localization/Localization.h"

#include "engine/text/DateTime.h"
#include "engine/text/Format.h"
#include "engine/localization/CultureInfo.h"
#include "engine/localization/LocalizationManager.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::localization::CultureInfo;
using engine::localization::LocalizationManager;
using testkit::ScopedEnv;
using testkit::TempFolder;
using testkit::WriteFile;
using KestrumGames::Localization::LocalizationUtilities;
using KestrumGames::Localization::LocalizedString;
using KestrumGames::Localization::OrdinalLocalizer;
using Flags = OrdinalLocalizer::NounFlags;

class LocalizationUtilitiesTest : public testkit::WorldFixture {
protected:
    // The files are written before the manager is given the folder, so the data is complete
    // whenever it is read. Two languages serve as contrasts: pt-BR is enabled but has no terms,
    // while nl has a greeting but is disabled.
    LocalizationUtilitiesTest() {
        WriteFile(folder / "languages.json", R"js({"languages": [
            {"name": "English", "code": "en", "culture": "en-US"},
            {"name": "German", "code": "de", "culture": "de-DE"},
            {"name": "Portuguese (Brazil)", "code": "pt-BR"},
            {"name": "Dutch", "code": "nl", "enabled": false}]})js");
        WriteFile(folder / "en.json", R"js({"greeting": "Hello", "label_percentage": "{0}%",
            "label_multiplier": "x{0}", "date_time_stamp": "{0}/{1}/{2} {3}:{4}:{5} {6} ({7})",
            "bad_template": "{1}"})js");
        WriteFile(folder / "de.json", R"({"greeting": "Hallo", "label_percentage": "{0} %"})");
        WriteFile(folder / "pt-BR.json", R"({})");
        WriteFile(folder / "nl.json", R"({"greeting": "Hallo"})");
        LocalizationManager::SetSourceFolder(folder.path().string());
    }
    ~LocalizationUtilitiesTest() override {
        LocalizationManager::SetSourceFolder("");
        CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
    }

    TempFolder folder;
    // Keeps the host's locale variables from deciding the starting language, because the tests
    // expect English until they switch. Members are built before the constructor body runs, so the
    // variables are already in place when the manager gets its folder.
    ScopedEnv all{"LC_ALL", std::nullopt}, messages{"LC_MESSAGES", std::nullopt}, lang{"LANG", std::nullopt};
};

TEST_F(LocalizationUtilitiesTest, LookupsFallBackToTheKeyOrTheText) {
    EXPECT_EQ(LocalizationUtilities::Translate(std::string("greeting")), "Hello");
    EXPECT_EQ(LocalizationUtilities::Translate(std::string("no_such_term")), "no_such_term");
    EXPECT_EQ(LocalizationUtilities::Translate(LocalizedString{"greeting"}), "Hello");
    // A default-built LocalizedString gives empty text, not a key.
    EXPECT_EQ(LocalizationUtilities::Translate(LocalizedString{}), "");
    EXPECT_EQ(LocalizationUtilities::TryGetTranslation(std::string("Press any key to go on.")), "Press any key to go on.");
    EXPECT_EQ(LocalizationUtilities::TryGetTranslation(std::nullopt), "");
    EXPECT_EQ(LocalizationUtilities::TryGetTranslation(std::string("greeting")), "Hello");
    // An assertion, since the lookup after it says nothing if the switch to German failed.
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("German"));
    EXPECT_EQ(LocalizationUtilities::Translate(LocalizedString{"greeting"}), "Hallo");
}

TEST_F(LocalizationUtilitiesTest, FormatsFollowTheTemplateAndTheCurrentCulture) {
    // The fraction is multiplied by 100 and rounded to a whole number: 25.6 becomes 26.
    EXPECT_EQ(LocalizationUtilities::TranslatePercent(0.256f), "26%");
    EXPECT_EQ(LocalizationUtilities::TranslateMultiplier(12345.4f), "x12,345");
    engine::DateTime afternoon(2024, 3, 7, 15, 4, 9);
    // The template takes month, day, year, 12-hour hour, minute, second, AM or PM, and last the
    // 24-hour hour. Minutes and seconds are padded to two digits, the hour is not.
    EXPECT_EQ(LocalizationUtilities::TranslateTimeStamp(afternoon), "3/7/2024 3:04:09 PM (15)");
    engine::DateTime night(2024, 12, 25, 0, 30, 0);
    // Hour 0 has to show as 12 AM on the 12-hour clock, while the last field keeps the plain 0.
    EXPECT_EQ(LocalizationUtilities::TranslateTimeStamp(night), "12/25/2024 12:30:00 AM (0)");
    // German: its own template and its group separator.
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("German"));
    EXPECT_EQ(LocalizationUtilities::TranslatePercent(12.5f), "1.250 %");
}

TEST_F(LocalizationUtilitiesTest, ATemplateThatDoesNotFitRaises) {
    // The template asks for argument 1, but "x" is argument 0 and the only one given.
    EXPECT_THROW(engine::Format(LocalizationUtilities::Translate(std::string("bad_template")), "x"),
                 engine::FormatException);
}

TEST_F(LocalizationUtilitiesTest, AllTranslationsListOnlyEnabledLanguagesWithATranslation) {
    auto all = LocalizationUtilities::GetAllTranslations("greeting");
    // pt-BR is missing because it has no such term, even though Translate would fall back to the
    // key; nl is missing because it is disabled.
    EXPECT_EQ(all, (std::map<std::string, std::string>{{"de", "Hallo"}, {"en", "Hello"}}));
    EXPECT_TRUE(LocalizationUtilities::GetAllTranslations("no_such_term").empty());
}

TEST(OrdinalLocalizerTest, OrdinalsPerLanguage) {
    struct Case {
        int number;
        const char* code;
        Flags flags;
        const char* expected;
    };
    // English 11 to 13 and 111 to 112 take "th" despite their last digit, while 21 takes "st".
    // Codes match regardless of case, and with a region after either a hyphen or an underscore.
    // French 1 depends on gender, and Italian 8 and 800 elide the article where 9 does not. Dutch
    // and the empty code have no rule, so the bare number comes back.
    const Case cases[] = {
        {1, "en", Flags::None, "1st"},       {2, "en", Flags::None, "2nd"},      {3, "en", Flags::None, "3rd"},
        {4, "en", Flags::None, "4th"},       {11, "en", Flags::None, "11th"},    {12, "en-US", Flags::None, "12th"},
        {13, "en", Flags::None, "13th"},     {21, "EN_gb", Flags::None, "21st"}, {111, "en", Flags::None, "111th"},
        {112, "en", Flags::None, "112th"},   {-1, "en", Flags::None, "-1th"},    {1, "fr", Flags::Female, "1re"},
        {1, "fr-CA", Flags::Male, "1er"},    {2, "fr", Flags::Female, "2e"},     {8, "it", Flags::None, "l'8\u00b0"},
        {800, "it", Flags::None, "l'800\u00b0"}, {9, "it", Flags::None, "la 9\u00b0"}, {3, "de", Flags::Female, "3."},
        {2, "es", Flags::None, "la 2.\u00aa"}, {5, "pt-BR", Flags::None, "a 5\u00aa"}, {5, "pt_br", Flags::None, "a 5\u00aa"},
        {4, "ru", Flags::None, "4-\u043c"},  {6, "ko", Flags::None, "6\ubc88\uc9f8"}, {7, "ja", Flags::None, "7\u756a\u76ee"},
        {3, "nl", Flags::None, "3"},         {42, "", Flags::None, "42"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrdinalLocalizer::Localize(c.number, c.code, c.flags), c.expected) << c.number << " " << c.code;
    // Nine matches the languages in the table that add a marker: en, fr, it, de, es, pt, ru, ko
    // and ja.
    EXPECT_EQ(OrdinalLocalizer::Processors().size(), 9u);
}

} // namespace
