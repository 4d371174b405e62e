#pragma once
// Term keys to texts of the current language, over the localization package. A key
// without a translation shows as itself; nothing here fails for a missing term. The
// formatting operations fetch their template by key and fill it with composite format
// rules, so a template that does not fit its arguments raises engine::FormatException.
#include "engine/text/DateTime.h"
#include "framework/localization/LocalizedString.h"

#include <map>
#include <optional>
#include <string>

namespace KestrumGames::Localization {

class LocalizationUtilities {
public:
    // Translate(Key); the empty text when there is no key.
    static std::string Translate(const LocalizedString& localizedString);
    // The current language's text of `locKey`, else `locKey` itself.
    static std::string Translate(const std::string& locKey);
    // Empty for a missing argument; else the translation of a known term, else the text as given.
    static std::string TryGetTranslation(const std::optional<std::string>& keyOrText);
    // "label_percentage" with totalWeight x 100 as "n0".
    static std::string TranslatePercent(float totalWeight);
    // "label_multiplier" with the value as "n0".
    static std::string TranslateMultiplier(float value);
    // "date_time_stamp" with {0} month, {1} day, {2} year, {3} 12-hour hour, {4} minutes
    // "mm", {5} seconds "ss", {6} the current culture's AM/PM designator, {7} 24-hour hour.
    static std::string TranslateTimeStamp(const engine::DateTime& dateTime);
    // Language code -> text, for every enabled language (regional codes included) that
    // has a translation of `key`, in the package's order of languages.
    static std::map<std::string, std::string> GetAllTranslations(const std::string& key);
};

} // namespace KestrumGames::Localization
