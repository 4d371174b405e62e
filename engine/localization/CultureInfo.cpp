/*
 * Builds culture data from ICU and holds the process-wide current culture. A name passes through
 * TryGetCultureInfo's cache to Load, which resolves it to an ICU locale, refuses languages ICU has
 * no data for, and fills a Data with names, number format and AM/PM strings. That Data is const
 * once loaded and shared by the CultureInfo values made from it. The cache and the current culture
 * each have their own mutex.
 */
#include "engine/localization/CultureInfo.h"

#include "engine/base/Exceptions.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <map>
#include <set>

namespace engine::localization {

namespace {

std::string Utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Languages ICU has locale data for ("de", "pt", "sr" ...).
const std::set<std::string>& AvailableLanguages() {
    static const std::set<std::string> languages = [] {
        std::set<std::string> out;
        int32_t count = uloc_countAvailable();
        for (int32_t i = 0; i < count; ++i) {
            char language[ULOC_LANG_CAPACITY] = {};
            UErrorCode status = U_ZERO_ERROR;
            uloc_getLanguage(uloc_getAvailable(i), language, sizeof language, &status);
            // Many locales share a language ("de_AT" and "de_CH" both give "de"); the set keeps
            // one of each.
            if (U_SUCCESS(status) && language[0]) out.insert(language);
        }
        return out;
    }();
    return languages;
}

// Where the symbol stands against the number in a pattern's positive part:
// 0 after with a gap, 1 after, 2 before, 3 before with a gap; -1 without the symbol.
int SymbolPlacement(const icu::UnicodeString& pattern, char16_t symbol) {
    icu::UnicodeString positive = pattern;
    // What follows the semicolon is the negative pattern, whose digits and symbol would spoil the
    // positions.
    if (int32_t semicolon = positive.indexOf(u';'); semicolon >= 0) positive.truncate(semicolon);
    int32_t at = positive.indexOf(symbol);
    if (at < 0) return -1;
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < positive.length(); ++i) {
        char16_t c = positive.charAt(i);
        if (c == u'#' || c == u',' || c == u'.' || (c >= u'0' && c <= u'9')) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return -1;
    // In "#,##0.00 ¤" the number ends at 7 and the symbol is at 9, so there is a gap: 0. In
    // "¤#,##0.00" the symbol is at 0 and the number starts at 1, so there is none: 2.
    if (at > last) return at > last + 1 ? 0 : 1;
    return at + 1 < first ? 3 : 2;
}

// Takes ownership of the format: it is returned as a DecimalFormat or deleted here. A null format,
// as from a failed create call, gives null.
std::unique_ptr<icu::DecimalFormat> AsDecimal(icu::NumberFormat* format) {
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(format);
    if (!decimal) {
        delete format;
        return nullptr;
    }
    return std::unique_ptr<icu::DecimalFormat>(decimal);
}

NumberFormatInfo ReadNumberFormat(const icu::Locale& locale) {
    NumberFormatInfo info;
    icu::Locale latin = locale;
    UErrorCode status = U_ZERO_ERROR;
    // Asks for Latin digits, so that a locale with its own default digits still yields the symbols
    // that go with 0-9.
    latin.setKeywordValue("numbers", "latn", status);
    // ICU calls do nothing when handed a failed status, so it is reset before each independent
    // step; one failure then leaves only its own fields at their defaults.
    status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(latin, status);
    if (U_FAILURE(status)) return info;
    auto symbol = [&](icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
        return Utf8(symbols.getSymbol(which));
    };
    info.NumberDecimalSeparator = symbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    info.NumberGroupSeparator = symbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    info.NegativeSign = symbol(icu::DecimalFormatSymbols::kMinusSignSymbol);
    info.PositiveSign = symbol(icu::DecimalFormatSymbols::kPlusSignSymbol);
    info.PercentSymbol = symbol(icu::DecimalFormatSymbols::kPercentSymbol);
    info.PerMilleSymbol = symbol(icu::DecimalFormatSymbols::kPerMillSymbol);
    info.NaNSymbol = symbol(icu::DecimalFormatSymbols::kNaNSymbol);
    std::string infinity = symbol(icu::DecimalFormatSymbols::kInfinitySymbol);
    info.PositiveInfinitySymbol = infinity;
    info.NegativeInfinitySymbol = info.NegativeSign + infinity;
    info.CurrencySymbol = symbol(icu::DecimalFormatSymbols::kCurrencySymbol);

    status = U_ZERO_ERROR;
    if (auto decimal = AsDecimal(icu::NumberFormat::createInstance(latin, status)); decimal && U_SUCCESS(status)) {
        int primary = decimal->getGroupingSize();
        int secondary = decimal->getSecondaryGroupingSize();
        // A lone 0 stands for no grouping. Two sizes are kept only when they differ, as in Indian
        // grouping, where 12,34,567 gives 3 and then 2.
        if (!decimal->isGroupingUsed() || primary <= 0)
            info.NumberGroupSizes = {0};
        else if (secondary > 0 && secondary != primary)
            info.NumberGroupSizes = {primary, secondary};
        else
            info.NumberGroupSizes = {primary};
    }

    status = U_ZERO_ERROR;
    if (auto percent = AsDecimal(icu::NumberFormat::createPercentInstance(latin, status)); percent && U_SUCCESS(status)) {
        icu::UnicodeString pattern;
        percent->toPattern(pattern);
        // Placement -> pattern number: after+gap "n %", after "n%", before "%n", before+gap "% n".
        static constexpr int positive[] = {0, 1, 2, 3};
        // Same placements with the sign in front; the last is 7, so this table cannot reuse the
        // positive numbers.
        static constexpr int negative[] = {0, 1, 2, 7};
        if (int p = SymbolPlacement(pattern, u'%'); p >= 0) {
            info.PercentPositivePattern = positive[p];
            info.PercentNegativePattern = negative[p];
        }
    }

    status = U_ZERO_ERROR;
    if (auto currency = AsDecimal(icu::NumberFormat::createCurrencyInstance(latin, status)); currency && U_SUCCESS(status)) {
        icu::UnicodeString pattern;
        currency->toPattern(pattern);
        // after+gap "n $", after "n$", before "$n", before+gap "$ n"; negatives put the sign first.
        static constexpr int positive[] = {3, 1, 0, 2};
        static constexpr int negative[] = {8, 5, 1, 9};
        // ICU patterns hold the generic sign U+00A4 in place of the currency's own symbol, so that
        // is what to search for. "#,##0.00 ¤" has placement 0, giving 3 for positive and 8 for
        // negative amounts.
        if (int p = SymbolPlacement(pattern, u'\u00a4'); p >= 0) {
            info.CurrencyPositivePattern = positive[p];
            info.CurrencyNegativePattern = negative[p];
        }
        info.CurrencyDecimalDigits = currency->getMinimumFractionDigits();
    }
    return info;
}

std::mutex g_currentMutex;
// Hold g_currentMutex while using the returned reference, since SetCurrentCulture replaces the
// pointer behind it. The slot starts out with the invariant culture.
std::shared_ptr<const CultureInfo>& CurrentSlot() {
    static std::shared_ptr<const CultureInfo> current = std::make_shared<CultureInfo>();
    return current;
}

} // namespace

CultureInfo::CultureInfo() : data_(InvariantCulture().data_) {}

const CultureInfo& CultureInfo::InvariantCulture() {
    // Must use the constructor that takes Data: the default one calls InvariantCulture and would
    // re-enter this initialisation.
    static const CultureInfo invariant(std::make_shared<const Data>());
    return invariant;
}

// Returns null for a name that cannot be parsed or whose language is unknown; an empty name gives
// the invariant data.
std::shared_ptr<const CultureInfo::Data> CultureInfo::Load(const std::string& name) {
    if (name.empty()) return InvariantCulture().data_;
    icu::Locale locale;
    UErrorCode status = U_ZERO_ERROR;
    // Names with an underscore ("de_DE") go to ICU's own locale parser, others ("de-DE") are read
    // as language tags. Both end up with the tag form as their name.
    if (name.find('_') != std::string::npos) {
        locale = icu::Locale(name.c_str());
    } else {
        locale = icu::Locale::forLanguageTag(name, status);
        if (U_FAILURE(status)) return nullptr;
    }
    // Without this check ICU would accept a well-formed but unknown language and quietly serve its
    // root data.
    if (locale.isBogus() || !*locale.getLanguage() || !AvailableLanguages().count(locale.getLanguage()))
        return nullptr;

    auto data = std::make_shared<Data>();
    status = U_ZERO_ERROR;
    data->name = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || data->name.empty()) return nullptr;
    data->language = locale.getLanguage();
    data->region = locale.getCountry();
    if (data->region.empty()) {
        // Fills in the most likely region, so "pt" gets BR. It works on a copy, so the name and
        // the formats still come from the locale that was asked for.
        icu::Locale likely = locale;
        status = U_ZERO_ERROR;
        likely.addLikelySubtags(status);
        if (U_SUCCESS(status)) data->region = likely.getCountry();
    }
    icu::UnicodeString display;
    data->englishName = Utf8(locale.getDisplayName(icu::Locale::getEnglish(), display));
    display.remove();
    data->nativeName = Utf8(locale.getDisplayName(locale, display));
    data->rightToLeft = locale.isRightToLeft();
    data->numberFormat = ReadNumberFormat(locale);

    status = U_ZERO_ERROR;
    icu::DateFormatSymbols dates(locale, status);
    if (U_SUCCESS(status)) {
        int32_t count = 0;
        const icu::UnicodeString* ampm = dates.getAmPmStrings(count);
        if (ampm && count >= 2) {
            data->amDesignator = Utf8(ampm[0]);
            data->pmDesignator = Utf8(ampm[1]);
        }
    }
    return data;
}

std::optional<CultureInfo> CultureInfo::TryGetCultureInfo(const std::string& name) {
    // Loading reads ICU data; cultures are few, so each is loaded once.
    static std::mutex mutex;
    // Keyed by the name as spelled, so "de_DE" and "de-DE" are separate entries. Failed loads are
    // stored as null and are not tried again.
    static std::map<std::string, std::shared_ptr<const Data>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    // Runs Load under the lock, so Load must not call back into this function: the mutex is not
    // recursive.
    if (it == cache.end()) it = cache.emplace(name, Load(name)).first;
    if (!it->second) return std::nullopt;
    return CultureInfo(it->second);
}

CultureInfo CultureInfo::GetCultureInfo(const std::string& name) {
    if (auto culture = TryGetCultureInfo(name)) return *culture;
    throw ArgumentException("Culture is not supported.", "name");
}

CultureInfo CultureInfo::CurrentCulture() {
    std::lock_guard lock(g_currentMutex);
    // Returns a copy made under the lock, so a later SetCurrentCulture does not change what the
    // caller holds.
    return *CurrentSlot();
}

void CultureInfo::SetCurrentCulture(const CultureInfo& culture) {
    auto next = std::make_shared<const CultureInfo>(culture);
    {
        std::lock_guard lock(g_currentMutex);
        CurrentSlot() = std::move(next);
    }
    // NumberFormatInfo keeps a current value of its own, which has to follow the culture.
    NumberFormatInfo::SetCurrentInfo(culture.NumberFormat());
}

std::string CultureInfo::NameFromPosixLocale(const std::string& value) {
    // Cuts off the encoding and modifier: "de_DE.UTF-8" becomes "de-DE", and "C.UTF-8" becomes
    // "C", which names no culture and gives an empty result.
    std::string name = value.substr(0, value.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return {};
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

std::optional<CultureInfo> CultureInfo::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // Variables that are unset or empty are passed over; the first one with a value decides.
        // LC_ALL=C therefore ends the search with no culture even if LANG names one, and so does
        // an unsupported name.
        if (!value || !*value) continue;
        std::string name = NameFromPosixLocale(value);
        if (name.empty()) return std::nullopt;
        return TryGetCultureInfo(name);
    }
    return std::nullopt;
}

} // namespace engine::localization
