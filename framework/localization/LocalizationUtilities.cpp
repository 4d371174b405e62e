/*
 * Turns term keys into display text through LocalizationManager. Single-text lookups end in the
 * Translate overload for strings, which falls back to the key itself, so the formatting methods
 * always have some template to fill. GetAllTranslations goes to the manager directly, because it
 * must tell a missing translation from a found one.
 */
#include "framework/localization/LocalizationUtilities.h"

#include "engine/text/Format.h"
#include "engine/text/FormatNumber.h"
#include "engine/localization/CultureInfo.h"
#include "engine/localization/LocalizationManager.h"

namespace KestrumGames::Localization {

namespace {

using engine::localization::LocalizationManager;

// Shared by both kinds of lookup, so right-to-left text is fixed up the same way in each.
engine::localization::TranslationOptions DisplayOptions() {
    engine::localization::TranslationOptions options;
    options.FixForRTL = true;
    return options;
}

} // namespace

std::string LocalizationUtilities::Translate(const LocalizedString& localizedString) {
    if (localizedString.Key.empty()) return {};
    return Translate(localizedString.Key);
}

// An empty key is looked up here like any other; only the LocalizedString overload returns early
// for it.
std::string LocalizationUtilities::Translate(const std::string& locKey) {
    auto text = LocalizationManager::GetTranslation(locKey, DisplayOptions());
    return text ? *text : locKey;
}

std::string LocalizationUtilities::TryGetTranslation(const std::optional<std::string>& keyOrText) {
    if (!keyOrText) return {};
    return Translate(*keyOrText);
}

// The weight is a fraction: 0.25 reaches the template as 25.
std::string LocalizationUtilities::TranslatePercent(float totalWeight) {
    return engine::Format(Translate(std::string("label_percentage")), engine::ToString(totalWeight * 100.0f, "n0"));
}

std::string LocalizationUtilities::TranslateMultiplier(float value) {
    return engine::Format(Translate(std::string("label_multiplier")), engine::ToString(value, "n0"));
}

// Argument order is a contract with the translated templates. For 7 March 2021, 15:04:09, {0} to
// {7} are 3, 7, 2021, 3, 04, 09, the PM designator and 15.
std::string LocalizationUtilities::TranslateTimeStamp(const engine::DateTime& dateTime) {
    auto culture = engine::localization::CultureInfo::CurrentCulture();
    const std::string& designator = dateTime.Hour() < 12 ? culture.AMDesignator() : culture.PMDesignator();
    return engine::Format(Translate(std::string("date_time_stamp")), dateTime.Month(), dateTime.Day(), dateTime.Year(),
                          dateTime.ToString("%h"), dateTime.ToString("mm"), dateTime.ToString("ss"), designator,
                          dateTime.ToString("%H"));
}

std::map<std::string, std::string> LocalizationUtilities::GetAllTranslations(const std::string& key) {
    LocalizationManager::InitializeIfNeeded();
    std::map<std::string, std::string> result;
    for (const auto& code : LocalizationManager::GetAllLanguagesCode(true, true)) {
        std::string language = LocalizationManager::GetLanguageFromCode(code, true);
        if (language.empty()) continue;
        // No fallback to the key here: a language without the term is left out of the result.
        if (auto text = LocalizationManager::GetTranslation(key, DisplayOptions(), language)) result[code] = *text;
    }
    return result;
}

} // namespace KestrumGames::Localization
