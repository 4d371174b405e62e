/*
 * Pins the exact strings that the UI helpers produce for room codes, amounts and time spans, and
 * the behaviour of two waiting helpers. The fixture writes small English and German term files to
 * a temporary folder and points the static localization manager at them, so expected texts depend
 * on neither the game's translations nor the machine's locale. The formatting tests are mostly
 * tables of input and result, while the German test covers absent and malformed terms. The last
 * two tests advance frames by hand to drive a coroutine and an asynchronous wait through success
 * and destruction.
 */
#include "game/uicommon/UIUtils.h"

#include "engine/core/Behaviour.h"
#include "engine/localization/CultureInfo.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/ui/TextComponent.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::TimeSpan;
using engine::localization::CultureInfo;
using engine::localization::LocalizationManager;

// Terms that show their values with marks, so a test sees which term was used and in what order.
class UIUtilsTest : public testkit::WorldFixture {
protected:
    // The files must exist before the manager is given the folder.
    UIUtilsTest() {
        testkit::WriteFile(folder / "languages.json",
            R"({"languages": [{"name": "English", "code": "en", "culture": "en-US"},
                              {"name": "German", "code": "de", "culture": "de-DE"}]})");
        testkit::WriteFile(folder / "en.json", R"({
            "time_abbreviation_days": "{0}d", "time_abbreviation_days_hours": "{0}d {1}h",
            "time_abbreviation_hours": "{0}h", "time_abbreviation_hours_minutes": "{0}h {1}m",
            "time_abbreviation_minutes": "{0}m", "time_abbreviation_minutes_seconds": "{0}m {1}s",
            "time_abbreviation_seconds": "{0}s", "amount_abbreviation_thousands": "{0}K",
            "amount_abbreviation_millions": "{0}M", "amount_abbreviation_billions": "{0}B", "Soon": "soon!"})");
        // German defines just three terms, and one has an unclosed brace. The fallback test relies
        // on both the gaps and the broken term, so completing this file would defeat it.
        testkit::WriteFile(folder / "de.json", R"({"time_abbreviation_seconds": "{0} Sek.",
            "time_abbreviation_minutes_seconds": "{1} Sek. nach {0", "amount_abbreviation_thousands": "{0} Tsd."})");
        LocalizationManager::SetSourceFolder(folder.path().string());
    }
    // Source folder and culture are static and would leak into later tests. The body runs before
    // the members are destroyed, so the manager is pointed elsewhere while the temporary folder
    // still exists.
    ~UIUtilsTest() override {
        LocalizationManager::SetSourceFolder("");
        CultureInfo::SetCurrentCulture(CultureInfo::InvariantCulture());
    }

    static TimeSpan Seconds(double s) { return TimeSpan::FromSeconds(s); }

    testkit::TempFolder folder;
    // Unsetting the locale variables for the fixture's lifetime keeps the machine's language from
    // affecting the result.
    testkit::ScopedEnv all{"LC_ALL", std::nullopt}, messages{"LC_MESSAGES", std::nullopt}, lang{"LANG", std::nullopt};
};

TEST_F(UIUtilsTest, RoomCodesKeepLettersAndDigitsAndSplitLongOnes) {
    struct Case {
        const char* in;
        const char* shown;
    };
    // Other characters are dropped before the length is measured: "ab-c1 2d3" leaves seven, which
    // splits after the fourth, while six stay whole. Anything past the eighth is cut, so ten
    // letters give "ABCD-EFGH". The accented case shows that characters are counted, not bytes,
    // and letter case is kept.
    for (const Case& c : {Case{"ab-c1 2d3", "abc1-2d3"}, Case{"ABC123", "ABC123"}, Case{"ABCDEFGHIJ", "ABCD-EFGH"},
             Case{"", ""}, Case{"--!!", ""}, Case{"ÄBCDÉFGHI", "ÄBCD-ÉFGH"}, Case{"AB12CD3", "AB12-CD3"}})
        EXPECT_EQ(UIUtils::FormatCode(c.in), c.shown) << c.in;
}

TEST_F(UIUtilsTest, AmountsUseTheLargestUnitWithUpToTwoDecimals) {
    struct Case {
        int amount;
        const char* shown;
    };
    // The unit is chosen before rounding: 999999 is below a million, so it becomes 999.999
    // thousands, which rounds to "1,000K" and not "1M". Negative amounts are not abbreviated, as
    // -5000 shows.
    for (const Case& c : {Case{999, "999"}, Case{-5000, "-5000"}, Case{0, "0"}, Case{1000, "1K"}, Case{1500, "1.5K"},
             Case{1234, "1.23K"}, Case{10000, "10K"}, Case{999999, "1,000K"}, Case{1000000, "1M"},
             Case{2500000, "2.5M"}, Case{2000000000, "2B"}})
        EXPECT_EQ(UIUtils::FormatAmount(c.amount), c.shown) << c.amount;
}

TEST_F(UIUtilsTest, SpansPickTheirTermByTheLargestComponent) {
    struct Case {
        TimeSpan span;
        bool milliseconds;
        const char* plain;
        const char* soon;
        const char* secondsSoon;
    };
    // Four arguments are days, hours, minutes and seconds; three start at hours. A zero second
    // part is dropped for days and hours, but plain minutes keep it: "5m 0s". The soon variant
    // drops seconds beside minutes and says "soon!" for the spans under a minute, while the
    // seconds variant still shows 42s and switches only for the spans under a second. Negative
    // spans keep their sign in plain form and count as soon in the others.
    const Case cases[] = {
        {TimeSpan(1, 0, 0, 0), false, "1d", "1d", "1d"},
        {TimeSpan(2, 3, 4, 5), false, "2d 3h", "2d 3h", "2d 3h"},
        {TimeSpan(3, 0, 7), false, "3h", "3h", "3h"},
        {TimeSpan(3, 20, 7), false, "3h 20m", "3h 20m", "3h 20m"},
        {TimeSpan(0, 5, 0), false, "5m 0s", "5m", "5m 0s"},
        {Seconds(59), false, "59s", "soon!", "59s"},
        {Seconds(42.25), true, "42.25s", "soon!", "42s"},
        {Seconds(42.25), false, "42s", "soon!", "42s"},
        {Seconds(0.5), false, "0s", "soon!", "soon!"},
        {Seconds(0), true, "0s", "soon!", "soon!"},
        {Seconds(-30), false, "-30s", "soon!", "soon!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span.ToString());
        EXPECT_EQ(UIUtils::SpanToTimeString(c.span, c.milliseconds), c.plain);
        EXPECT_EQ(UIUtils::SpanToTimeStringWithSoon(c.span), c.soon);
        EXPECT_EQ(UIUtils::SpanToTimeSecondsStringWithSoon(c.span), c.secondsSoon);
    }
    EXPECT_EQ(UIUtils::SecondsToTimeString(12), "12s");
}

TEST_F(UIUtilsTest, TaskTimersShowMinutesAndSecondsOnly) {
    struct Case {
        TimeSpan span;
        const char* shown;
    };
    // Whole hours are discarded, so 1:02:05 shows "02:05". Fractions are cut, not rounded (9.7
    // gives 9), and the sign is lost, so -75 seconds shows "01:15".
    for (const Case& c : {Case{Seconds(0), "00:00"}, Case{TimeSpan(1, 2, 5), "02:05"}, Case{Seconds(9.7), "00:09"},
             Case{Seconds(-75), "01:15"}, Case{Seconds(600), "10:00"}})
        EXPECT_EQ(UIUtils::SpanToTaskTimerString(c.span), c.shown) << c.span.ToString();
}

TEST_F(UIUtilsTest, MissingAndMalformedTermsShowTheirTextAndNeverThrow) {
    // Every expected text below depends on German being active, so a failed switch ends the test
    // here.
    ASSERT_TRUE(LocalizationManager::SetCurrentLanguage("German"));
    EXPECT_EQ(UIUtils::FormatAmount(1500), "1,5 Tsd."); // the culture's own decimal mark
    EXPECT_EQ(UIUtils::SecondsToTimeString(4), "4 Sek.");
    // A term this language lacks shows its key; the numbers are lost with it.
    EXPECT_EQ(UIUtils::SpanToTimeString(TimeSpan(3, 0, 0), false), "time_abbreviation_hours");
    EXPECT_EQ(UIUtils::SpanToTimeStringWithSoon(Seconds(1)), "Soon");
    // A malformed translation is shown as it stands and reported once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UIUtils::SpanToTimeString(TimeSpan(0, 2, 1), false), "{1} Sek. nach {0");
    // The broken term was formatted three times but warned once. The count also shows that the
    // absent terms above raised no warning.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "time_abbreviation_minutes_seconds"));
    // A missing argument is the same fault.
    EXPECT_EQ(UIUtils::FormatTerm("time_abbreviation_seconds"), "{0} Sek.");
    // A name is never read as a template.
    EXPECT_EQ(UIUtils::FormatTerm("{0}", std::string("{9}<b>")), "{9}<b>");
}

// An empty behaviour whose only job is to own the coroutine.
struct Host : engine::Behaviour {
    ENGINE_COMPONENT(Host)
};

TEST_F(UIUtilsTest, TheSoonCountdownWritesEverySecondUntilTheTimeIsUp) {
    auto* a = engine::GameObject::Create("A")->AddComponent<engine::ui::Text>();
    auto* b = engine::GameObject::Create("B")->AddComponent<engine::ui::Text>();
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    int reads = 0;
    TimeSpan remaining = TimeSpan(0, 2, 30);
    // The callback captures by reference, so changing the remaining time later is seen at the next
    // read. The first read happens inside this call, before any frame has run.
    auto routine = host->StartCoroutine(UIUtils::TimeRemainingWithSoonCoroutine(
        [&] {
            ++reads;
            return remaining;
        },
        {engine::Ref<engine::ui::TextComponent>(a), engine::Ref<engine::ui::TextComponent>(b)}));
    EXPECT_EQ(reads, 1); // at once
    EXPECT_EQ(a->text(), "2m");
    EXPECT_EQ(b->text(), "2m");
    remaining = Seconds(20);
    // One of the two texts goes away in mid-countdown. The routine must pass over it and still
    // update the other.
    engine::Object::DestroyImmediate(b->gameObject());
    // The loop stops at the second read or after 20 simulated seconds, so a stalled routine fails
    // the test and does not hang it. It does not pin the interval between reads.
    for (int i = 0; i < 200 && reads < 2; ++i) Frame(0.1f);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(a->text(), "soon!");
    remaining = Seconds(0);
    for (int i = 0; i < 200 && routine.IsRunning(); ++i) Frame(0.1f);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(reads, 3); // a zero is written, then the routine ends
    // Three more simulated seconds confirm that nothing reads the time after the end.
    Frames(30, 0.1f);
    EXPECT_EQ(reads, 3);
}

TEST_F(UIUtilsTest, TheActivationWaitEndsWhenTheObjectIsActiveOrFailsWhenItGoes) {
    auto* parent = engine::GameObject::Create("Parent");
    auto* child = engine::GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    // The child's own active flag stays on; only the parent makes it inactive in the hierarchy,
    // which is the state the wait must look at.
    parent->SetActive(false);
    auto waiting = UIUtils::WaitForActiveInHeirarchyAsync(engine::Ref<engine::GameObject>(child));
    Frames(3);
    EXPECT_FALSE(waiting.IsCompleted());
    parent->SetActive(true);
    for (int i = 0; i < 100 && !waiting.IsCompleted(); ++i) Frame();
    EXPECT_TRUE(waiting.IsCompletedSuccessfully());
    EXPECT_TRUE(UIUtils::WaitForActiveInHeirarchyAsync(engine::Ref<engine::GameObject>(child)).IsCompleted()); // at once

    parent->SetActive(false);
    auto gone = UIUtils::WaitForActiveInHeirarchyAsync(engine::Ref<engine::GameObject>(child));
    // The child is destroyed along with its parent. The pending wait must then finish as
    // unsuccessful, or its caller would wait forever.
    engine::Object::DestroyImmediate(parent);
    for (int i = 0; i < 100 && !gone.IsCompleted(); ++i) Frame();
    ASSERT_TRUE(gone.IsCompleted());
    EXPECT_FALSE(gone.IsCompletedSuccessfully());
}

} // namespace
