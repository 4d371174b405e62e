/*
 * Builds display texts for time spans, amounts and codes, and provides two waits. The span
 * functions first ask DaysOrHours and differ just in what they show below an hour. Numbers go
 * through FormatTerm, which translates a term, fills it in and calls ReportMalformedTerm when the
 * two do not fit. The label coroutine repeats one of these texts each second until the time is up.
 */
#include "game/uicommon/UIUtils.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Utf16.h"
#include "framework/localization/LocalizationUtilities.h"
#include "framework/textfilter/DashFormatter.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace {

using engine::TimeSpan;

std::string TimeTerm(const char* term, int value) { return UIUtils::FormatTerm(term, value); }
std::string TimeTerm(const char* term, int first, int second) { return UIUtils::FormatTerm(term, first, second); }

// Days and hours as every span text shows them; empty below an hour.
std::string DaysOrHours(TimeSpan span) {
    // Shows at most two neighbouring units and leaves out a zero second one: 1 day 5 hours gives
    // both, but 1 day 0 hours 30 minutes gives just the day. The empty result below an hour tells
    // callers to go on with smaller units.
    if (span.Days() > 0)
        return span.Hours() != 0 ? TimeTerm("time_abbreviation_days_hours", span.Days(), span.Hours())
                                 : TimeTerm("time_abbreviation_days", span.Days());
    if (span.Hours() > 0)
        return span.Minutes() != 0 ? TimeTerm("time_abbreviation_hours_minutes", span.Hours(), span.Minutes())
                                   : TimeTerm("time_abbreviation_hours", span.Hours());
    return {};
}

std::string Soon() { return KestrumGames::Localization::LocalizationUtilities::TryGetTranslation(std::string("Soon")); }

} // namespace

std::string UIUtils::Translate(const std::string& term) {
    return KestrumGames::Localization::LocalizationUtilities::TryGetTranslation(term);
}

void UIUtils::ReportMalformedTerm(const std::string& term, const std::string& format) {
    // Keyed by term and text together, so the same term with another faulty translation is logged
    // again. The set is shared by all threads, hence the mutex.
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        // The lock ends before the warning is written, so logging does not run while the mutex is
        // held.
        std::lock_guard lock(mutex);
        if (!reported.insert(term + '\n' + format).second) return;
    }
    engine::Debug::LogWarning("The text of \"" + term + "\" does not fit its values and is shown as it stands: " + format);
}

std::string UIUtils::SecondsToTimeString(int seconds) { return TimeTerm("time_abbreviation_seconds", seconds); }

std::string UIUtils::FormatMinutesSeconds(float seconds) {
    // Negative input is held at zero, so -0.5 gives "0:00", and 65.9 gives "1:05". Minutes are not
    // split into hours: 3725 gives "62:05".
    const int whole = std::max(0, static_cast<int>(std::floor(seconds)));
    return engine::Format("{0}:{1:D2}", whole / 60, whole % 60);
}

std::string UIUtils::FormatCode(const std::string& inputCode) {
    // Separators go first, so the lengths below count just letters and digits, and a code that
    // already has its dash does not get a second one.
    std::string kept = KestrumGames::UI::Common::DashFormatter::LettersAndDigits(inputCode);
    if (engine::ui::Utf16Length(kept) > 8) kept = engine::ui::Utf16Prefix(kept, 8);
    // Too short for a dash: six characters come back as they are, while 1234567 becomes "1234-567"
    // and 12345678 becomes "1234-5678".
    if (engine::ui::Utf16Length(kept) < 7) return kept;
    const std::string head = engine::ui::Utf16Prefix(kept, 4);
    // Lengths are counted in UTF-16 units, but substr works in bytes; cutting at the head's own
    // byte size keeps the two parts joined exactly, even with multi-byte letters.
    return head + "-" + kept.substr(head.size());
}

std::string UIUtils::FormatAmount(int amount) {
    const char* term = nullptr;
    double divisor = 1;
    if (amount >= 1'000'000'000) {
        term = "amount_abbreviation_billions";
        divisor = 1e9;
    } else if (amount >= 1'000'000) {
        term = "amount_abbreviation_millions";
        divisor = 1e6;
    } else if (amount >= 1'000) {
        term = "amount_abbreviation_thousands";
        divisor = 1e3;
    } else {
        // Negative amounts end here too, however large, and show as plain numbers.
        return std::to_string(amount);
    }
    // Two decimals are written, then trailing zeros and the point are trimmed: 1,500 gives 1.50
    // and then 1.5, and 100,000 gives 100.00 and then 100. The zeros go first and stop at the
    // point, so those of the whole part survive.
    std::string value = engine::Format("{0:n2}", amount / divisor);
    while (!value.empty() && value.back() == '0') value.pop_back();
    while (!value.empty() && value.back() == '.') value.pop_back();
    return FormatTerm(term, value);
}

std::string UIUtils::SpanToTimeString(TimeSpan span, bool useMillisecond) {
    if (std::string text = DaysOrHours(span); !text.empty()) return text;
    if (span.Minutes() > 0) return TimeTerm("time_abbreviation_minutes_seconds", span.Minutes(), span.Seconds());
    // With milliseconds, 5 seconds and 250 milliseconds read 5.25, and exactly 5 seconds read 5,
    // as the pattern drops unused decimals. Without them, both read 5.
    if (useMillisecond)
        return FormatTerm("time_abbreviation_seconds",
            engine::Format("{0:0.####}", span.Seconds() + span.Milliseconds() / 1000.0));
    return TimeTerm("time_abbreviation_seconds", span.Seconds());
}

// The colon is escaped so that it is taken as a literal character in the pattern.
std::string UIUtils::SpanToTaskTimerString(TimeSpan span) { return span.ToString("mm\\:ss"); }

std::string UIUtils::SpanToTimeStringWithSoon(TimeSpan span) {
    if (std::string text = DaysOrHours(span); !text.empty()) return text;
    // Seconds are dropped, not rounded: 1 minute 59 seconds shows 1 minute, and 59 seconds already
    // reads as soon.
    if (span.Minutes() > 0) return TimeTerm("time_abbreviation_minutes", span.Minutes());
    return Soon();
}

std::string UIUtils::SpanToTimeSecondsStringWithSoon(TimeSpan span) {
    if (std::string text = DaysOrHours(span); !text.empty()) return text;
    if (span.Minutes() > 0) return TimeTerm("time_abbreviation_minutes_seconds", span.Minutes(), span.Seconds());
    if (span.Seconds() > 0) return TimeTerm("time_abbreviation_seconds", span.Seconds());
    return Soon();
}

// Both arguments are taken by value because the coroutine outlives the call, and references could
// dangle across its yields.
engine::Routine UIUtils::TimeRemainingWithSoonCoroutine(std::function<TimeSpan()> getTimeRemaining,
    std::vector<engine::Ref<engine::ui::TextComponent>> texts) {
    for (;;) {
        // Read once per pass, so the text written and the test for the end use the same value.
        // Without a function the time counts as zero: the labels get the text once and the routine
        // ends.
        const TimeSpan remaining = getTimeRemaining ? getTimeRemaining() : TimeSpan::Zero;
        const std::string text = SpanToTimeStringWithSoon(remaining);
        for (auto& label : texts)
            if (auto* l = label.Get()) l->SetText(text);
        if (remaining <= TimeSpan::Zero) co_return;
        co_yield engine::WaitForSeconds(1);
    }
}

engine::Task<> UIUtils::WaitForActiveInHeirarchyAsync(engine::Ref<engine::GameObject> gameObject) {
    for (;;) {
        // Looked up again after each yield, since the object can be destroyed in between and an
        // older pointer would then be invalid.
        engine::GameObject* go = gameObject.Get();
        if (!go) throw engine::MissingReferenceException("The object to wait for has been destroyed.");
        if (go->activeInHierarchy()) co_return;
        co_await engine::Task<>::Yield();
    }
}
