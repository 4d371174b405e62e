/*
 * Runs the localization manager against a small set of language files written to a temporary
 * folder, then once against the real content tables. The language list names the languages, and
 * each has a table of terms that lookups read by language name or through the current language.
 * That current language belongs to the active world and is chosen at the first query, from the
 * saved choice, the system language or the first enabled entry. Switching it also changes the
 * process-wide culture and the saved choice, so tests must isolate the environment and restore the
 * culture.
 */
#include "engine/localization/LocalizationManager.h"

#include "engine/text/Format.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/localization/CultureInfo.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::LogType;
using engine::localization::CultureInfo;
using engine::localization::LocalizationManager;
using engine::localization::TranslationOptions;
using testkit::ScopedEnv;
using testkit::TempFolder;
using testkit::WriteFile;

// The order counts: English is the start language when nothing else decides, and Portuguese
// (Brazil) comes before Portuguese, so it answers for a plain pt. An entry without a file reads
// its code plus .json, and one without a culture uses its code as the culture.
constexpr const char* kLanguages = R"js({"languages": [
    {"name": "English", "code": "en", "culture": "en-US"},
    {"name": "German", "code": "de", "culture": "de-DE"},
    {"name": "Portuguese (Brazil)", "code": "pt-BR"},
    {"name": "Portuguese", "code": "pt-PT"},
    {"name": "Hebrew", "code": "he"},
    {"name": "Klingon", "code": "en-KL", "enabled": false, "file": "kl.json"}
]})js";

// A term folder of its own, and no system language or saved choice unless a test sets one.
class LocalizationTest : public testkit::WorldFixture {
protected:
    // The folder and the environment overrides are members, so they are in place before this body
    // runs. The files are written before the manager is pointed at them.
    LocalizationTest() {
        WriteFile(folder / "languages.json", kLanguages);
        WriteFile(folder / "en.json", R"({"hello": "Hello", "only_en": "English only", "untranslated": "",
                                          "date_time_stamp": "{0}/{1}/{2} {3}:{4} {6}"})");
        // The comment line is part of the test: the reader has to accept it ahead of the JSON
        // object.
        WriteFile(folder / "de.json", "// German\n{\"hello\": \"Hallo\", \"only_de\": \"Nur Deutsch\"}");
        WriteFile(folder / "pt-BR.json", R"({"hello": "Olá"})");
        WriteFile(folder / "pt-PT.json", R"({})");
        // This is an ordinary literal, so C++ turns the escapes into Hebrew letters; in a raw
        // string the JSON reader would get the escapes themselves.
        WriteFile(folder / "he.json", "{\"hello\": \"\u05e9\u05dc\u05d5\u05dd 12 abc\"}");
        WriteFile(folder / "kl.json", R"({"hello": "nuqneH"})");
        LocalizationManager::SetSourceFolder(folder.path().string());
    }
    // The body runs before the members are destroyed, so the manager is turned away from the
    // folder while that still exists.
    ~LocalizationTest() override {
        LocalizationManager::SetSourceFolder("");
        CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
    }

    TempFolder folder;
    // Unset for the whole test, or the locale of the machine running it could pick the start
    // language.
    ScopedEnv all{"LC_ALL", std::nullopt}, messages{"LC_MESSAGES", std::nullopt}, lang{"LANG", std::nullopt};
};

TEST_F(LocalizationTest, LooksUpTermsInTheCurrentOrAGivenLanguage) {
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "English"); // the first enabled one
    EXPECT_EQ(LocalizationManager::GetTranslation("hello"), "Hello");
    // A language given by name is read from its own table, without a switch of the current one.
    EXPECT_EQ(LocalizationManager::GetTranslation("hello", {}, "German"), "Hallo");
    // A disabled language's table still answers when asked by name.
    EXPECT_EQ(LocalizationManager::GetTranslation("hello", {}, "Klingon"), "nuqneH");

    std::string text = "unchanged";
    EXPECT_TRUE(LocalizationManager::TryGetTranslation("only_de", text, {}, "German"));
    EXPECT_EQ(text, "Nur Deutsch");
}

TEST_F(LocalizationTest, MissingTermsAnswerNoTranslation) {
    struct Case {
        const char* term;
        const char* language;
    };
    // No table stands in for another: only_en is missing in German although English has it, and
    // Portuguese has an empty table and does not borrow from Portuguese (Brazil).
    const Case cases[] = {
        {"no_such_term", ""}, {"only_de", ""},     {"untranslated", ""}, // empty text = not translated
        {"", ""},             {"hello", "French"}, {"only_en", "German"}, {"hello", "Portuguese"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " in " + c.language);
        std::string text = "unchanged";
        EXPECT_FALSE(LocalizationManager::TryGetTranslation(c.term, text, {}, c.language));
        // A failed lookup leaves the caller's text alone, so a default put there beforehand
        // survives.
        EXPECT_EQ(text, "unchanged");
        EXPECT_FALSE(LocalizationManager::GetTranslation(c.term, {}, c.language));
    }
    // A missing term is an ordinary answer and is not logged.
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(LocalizationTest, SwitchingLanguageChangesTermsCultureAndSavedChoice) {
    int changes = 0;
    std::string seen;
    // The handler looks a term up while the event is being raised, which shows whether the switch
    // is already complete by then.
    auto handler = [&] {
        ++changes;
        seen = *LocalizationManager::GetTranslation("hello");
    };
    // The handler captures locals by reference and is called again by the later switch, so it has
    // to live until the end of the test.
    LocalizationManager::LanguageChanged().Add(engine::Unowned(handler));

    EXPECT_EQ(engine::Format("{0:n1}", 1234.5), "1,234.5");
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("German"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, "Hallo"); // handlers see the new language
    EXPECT_EQ(LocalizationManager::CurrentLanguageCode(), "de");
    EXPECT_EQ(engine::Format("{0:n1}", 1234.5), "1.234,5");
    // The choice is saved by name, not by code.
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "German");

    EXPECT_TRUE(LocalizationManager::SetCurrentLanguage("German"));
    EXPECT_EQ(changes, 1); // no change, no event

    // Refused: unknown, disabled, or a code where a name belongs.
    for (const char* name : {"French", "Klingon", "de", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LocalizationManager::SetCurrentLanguage(name));
        EXPECT_EQ(LocalizationManager::CurrentLanguage(), "German");
    }
    EXPECT_EQ(changes, 1);
    // Each of the four refused names logs one warning; none of them raises the event.
    EXPECT_EQ(log.Count(LogType::Warning), 4u);

    // Codes are matched without regard to case, and an underscore counts as a hyphen, so pt_br
    // finds pt-BR.
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguageCode("pt_br"));
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Portuguese (Brazil)");
    // Without a culture entry the code's culture applies.
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "pt-BR");
    EXPECT_EQ(changes, 2);
}

TEST_F(LocalizationTest, LanguageListsAndRegionalCodes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(LocalizationManager::GetAllLanguages(),
              (V{"English", "German", "Portuguese (Brazil)", "Portuguese", "Hebrew"}));
    // Passing false includes the disabled languages, in their place in the list.
    EXPECT_EQ(LocalizationManager::GetAllLanguages(false).back(), "Klingon");
    EXPECT_EQ(LocalizationManager::GetAllLanguagesCode(), (V{"en", "de", "pt-BR", "pt-PT", "he"}));
    // Here false cuts the region off and merges equal results: pt-BR and pt-PT leave a single pt.
    EXPECT_EQ(LocalizationManager::GetAllLanguagesCode(false), (V{"en", "de", "pt", "he"}));
    EXPECT_EQ(LocalizationManager::GetAllLanguagesCode(true, false).back(), "en-KL");

    // An exact lookup needs the full code. Otherwise the language part is enough, so de-AT finds
    // German and pt finds the first Portuguese entry. The exact lookup of en-KL shows that
    // disabled languages are found as well.
    const std::tuple<const char*, bool, const char*> lookups[] = {
        {"pt-BR", true, "Portuguese (Brazil)"}, {"PT_br", true, "Portuguese (Brazil)"},
        {"pt-PT", true, "Portuguese"},          {"pt", true, ""},
        {"pt", false, "Portuguese (Brazil)"},   {"de-AT", true, ""},
        {"de-AT", false, "German"},             {"en-KL", true, "Klingon"},
        {"fr", false, ""},
    };
    for (auto [code, exact, name] : lookups)
        EXPECT_EQ(LocalizationManager::GetLanguageFromCode(code, exact), name) << code << " exact=" << exact;
    EXPECT_EQ(LocalizationManager::GetLanguageCode("Portuguese"), "pt-PT");
    EXPECT_TRUE(LocalizationManager::HasLanguage("Hebrew"));
    EXPECT_FALSE(LocalizationManager::HasLanguage("Klingon"));
    EXPECT_TRUE(LocalizationManager::HasLanguage("Klingon", false));
}

TEST_F(LocalizationTest, StartLanguagePrefersSavedChoiceThenSystemLanguage) {
    {
        ScopedEnv system("LANG", "pt_PT.UTF-8");
        // The start language is chosen by this first query, not in the fixture's constructor, so a
        // variable set just above still counts.
        EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Portuguese");
    }
    {
        // A regional system language without its own table falls back to the language.
        ScopedEnv system("LANG", "de_CH.UTF-8");
        LocalizationManager::Reload();
        // Reload keeps the language in use.
        EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Portuguese");
    }

    // A world settles its start language once, so each further case needs a new world.
    engine::World other("other");
    {
        engine::World::Scope scope(other);
        ScopedEnv system("LANG", "de_CH.UTF-8");
        // There is no entry for de-CH, so the language part decides.
        EXPECT_EQ(LocalizationManager::CurrentLanguage(), "German");
    }
    engine::World third("third");
    {
        engine::World::Scope scope(third);
        ScopedEnv system("LC_MESSAGES", "de_DE.UTF-8");
        // The saved choice must be stored before the first query. It wins over the German system
        // language.
        engine::PlayerPrefs::SetString("Language", "Hebrew");
        EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Hebrew");
    }
    engine::World fourth("fourth");
    {
        engine::World::Scope scope(fourth);
        ScopedEnv system("LANG", "fr_FR.UTF-8");
        // Neither the saved language nor the French system language can be used, which leaves the
        // first enabled entry.
        engine::PlayerPrefs::SetString("Language", "Klingon"); // disabled since it was saved
        EXPECT_EQ(LocalizationManager::CurrentLanguage(), "English");
    }
    // Each world keeps its own language.
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Portuguese");
    other.Shutdown();
    third.Shutdown();
    fourth.Shutdown();
}

TEST_F(LocalizationTest, RightToLeftTextIsFixedOnlyWhenAsked) {
    const std::string logical = "\u05e9\u05dc\u05d5\u05dd 12 abc";
    EXPECT_EQ(LocalizationManager::GetTranslation("hello", {}, "Hebrew"), logical);
    // The fix reverses the order of the runs and the Hebrew letters, while 12 and abc stay
    // readable, so the string comes out ready to draw from left to right.
    TranslationOptions fix;
    fix.FixForRTL = true;
    // Visual order: the Latin word and the number keep their reading order.
    EXPECT_EQ(LocalizationManager::GetTranslation("hello", fix, "Hebrew"), "abc 12 \u05dd\u05d5\u05dc\u05e9");
    // The option has no effect on a language that is written left to right.
    EXPECT_EQ(LocalizationManager::GetTranslation("hello", fix, "English"), "Hello");
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("Hebrew"));
    EXPECT_TRUE(LocalizationManager::IsRightToLeft());
}

TEST_F(LocalizationTest, FaultyFilesAreReportedAndTheRestIsKept) {
    // One fault for each entry after the first. Most faults drop their entry, but German stays,
    // because a bad culture and an unknown key leave its terms usable.
    WriteFile(folder / "languages.json", R"({"languages": [
        {"name": "English", "code": "en"},
        {"name": "English", "code": "en-GB"},
        {"name": "Broken", "code": "xb"},
        {"name": "Escape", "code": "es", "file": "../es.json"},
        {"name": "Missing", "code": "mi"},
        {"code": "nn"},
        {"name": "Typed", "code": "ty", "enabled": "yes"},
        {"name": "German", "code": "de", "culture": "xx-YY", "colour": "red"},
        "French"
    ]})");
    // A number in place of a text and an empty key cost only those two terms; the rest of the
    // table still loads.
    WriteFile(folder / "en.json", R"({"hello": "Hello", "count": 3, "": "empty key"})");
    WriteFile(folder / "xb.json", R"({"hello": )");
    WriteFile(folder / "ty.json", R"({})");
    LocalizationManager::Reload();

    EXPECT_EQ(LocalizationManager::GetAllLanguages(), (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(LocalizationManager::GetTranslation("hello"), "Hello");
    EXPECT_FALSE(LocalizationManager::GetTranslation("count"));
    EXPECT_EQ(LocalizationManager::GetTranslation("hello", {}, "German"), "Hallo");
    // The bad culture leaves the invariant one.
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("German"));
    EXPECT_TRUE(CultureInfo::CurrentCulture().IsInvariant());

    // Eight errors come from the list and two from the terms in en.json. Entries are counted from
    // 0, so the ninth one, the bare string, is language 8.
    const char* errors[] = {"term \"count\" must be a string", "empty key", "repeats a name or code",
                            "xb.json", "must name a file", "mi.json", "\"name\" and \"code\" are required",
                            "\"enabled\" must be true or false", "culture \"xx-YY\" is not supported",
                            "language 8: expected an object"};
    for (const char* error : errors) EXPECT_TRUE(log.Contains(LogType::Error, error)) << error;
    // The total has to match as well, so an additional error fails the test even when every
    // expected one is present.
    EXPECT_EQ(log.Count(LogType::Error), std::size(errors));
    EXPECT_TRUE(log.Contains(LogType::Warning, "unknown key \"colour\""));
}

TEST_F(LocalizationTest, NoListMeansNoLanguagesAndNoTranslations) {
    // The term files are still in the folder, but without the list no language refers to them.
    std::filesystem::remove(folder / "languages.json");
    LocalizationManager::Reload();
    EXPECT_TRUE(LocalizationManager::GetAllLanguages().empty());
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "");
    EXPECT_FALSE(LocalizationManager::GetTranslation("hello"));
    EXPECT_TRUE(log.Contains(LogType::Error, "languages.json: cannot be read"));
}

// The game's own tables: they load cleanly and every language has the same terms.
TEST(ContentLocalization, TablesLoadAndAgreeOnTheirTerms) {
    const char* content = std::getenv("ORVANE_CONTENT_DIR");
    // Without the variable the test is skipped, so a run outside ctest does not fail over it.
    if (!content) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    engine::World world("content");
    engine::World::Scope scope(world);
    // The capture has to exist before the tables are first read, or their errors and warnings
    // would go unseen.
    engine::LogCapture log;
    LocalizationManager::SetSourceFolder("");
    const auto& languages = LocalizationManager::Languages();
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
    ASSERT_GE(languages.size(), 2u);
    for (const auto& language : languages) {
        SCOPED_TRACE(language.Name);
        // A culture that is not supported falls back to the invariant one, so this finds languages
        // whose numbers would be formatted without their own rules.
        EXPECT_FALSE(language.Culture.IsInvariant());
        // Equal sizes, together with every key of the first table being present, mean that the two
        // sets of terms are the same.
        EXPECT_EQ(language.Terms.size(), languages.front().Terms.size());
        for (const auto& [key, text] : languages.front().Terms) EXPECT_TRUE(language.Terms.count(key)) << key;
    }
    world.Shutdown();
    // This test does not use the fixture, so it restores the process-wide culture itself.
    CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
}

} // namespace
