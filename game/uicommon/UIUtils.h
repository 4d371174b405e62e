#pragma once
// Display texts for times, amounts and room codes, and two small waits. Every time or amount
// text is a translated term whose "{0}"/"{1}" placeholders take the numbers, so each language
// picks its own abbreviations and order. A term that does not fit its numbers never throws:
// the term's text is shown as it stands and the fault is logged once per term.
#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/text/DateTime.h"
#include "engine/text/Format.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::ui {
class TextComponent;
}

class UIUtils {
public:
    UIUtils() = delete;

    static std::string SecondsToTimeString(int seconds);
    // The lobby's launch timer: whole seconds as minutes, a colon and two-digit seconds
    // ("1:05"); the fraction is dropped.
    static std::string FormatMinutesSeconds(float seconds);
    // Letters and digits only, at most 8; a code of 7 or 8 shows as its first 4, "-", the rest.
    static std::string FormatCode(const std::string& inputCode);
    // Below 1,000 the plain number; above, the thousands, millions or billions term with up
    // to two decimals.
    static std::string FormatAmount(int amount);
    static std::string SpanToTimeString(engine::TimeSpan timeRemaining, bool useMillisecond);
    // Minutes and seconds, two digits each: hours and days are not shown.
    static std::string SpanToTaskTimerString(engine::TimeSpan span);
    // Below an hour whole minutes, below a minute "Soon".
    static std::string SpanToTimeStringWithSoon(engine::TimeSpan timeRemaining);
    // Below a minute whole seconds, below a second "Soon".
    static std::string SpanToTimeSecondsStringWithSoon(engine::TimeSpan timeRemaining);
    // Writes the "Soon" text of the remaining time into every label once a second, until the
    // time read is zero or less (that text is written last). A label destroyed meanwhile is
    // skipped. Run it on the caller's own object.
    static engine::Routine TimeRemainingWithSoonCoroutine(std::function<engine::TimeSpan()> getTimeRemaining,
        std::vector<engine::Ref<engine::ui::TextComponent>> texts);
    // Completes once the object is active in its hierarchy, checked now and after every
    // yield of the current context; a destroyed object ends it with an exception.
    static engine::Task<> WaitForActiveInHeirarchyAsync(engine::Ref<engine::GameObject> gameObject);

    // The translated term filled with the arguments; the translation as it stands when it
    // is malformed or names a missing argument (logged once per term). User text (a name)
    // goes in as an argument, never as the term.
    template <class... Args>
    static std::string FormatTerm(const std::string& term, const Args&... args) {
        std::string format = Translate(term);
        if (auto text = engine::TryFormat(format, args...)) return *std::move(text);
        ReportMalformedTerm(term, format);
        return format;
    }

private:
    static std::string Translate(const std::string& term);
    static void ReportMalformedTerm(const std::string& term, const std::string& format);
};
