#pragma once
// Cultures: a locale's name, language and region, its number formats and its AM/PM
// designators, read from ICU's locale data. Digits are always the Latin ones (the
// formatter writes ASCII digits), so separators come from the Latin numbering system too.
//
// The current culture is process-wide, like NumberFormatInfo::CurrentInfo(): setting it
// installs its number formats for engine::Format and ToString.
#include "engine/text/FormatNumber.h"

#include <memory>
#include <optional>
#include <string>

namespace engine::localization {

class CultureInfo {
public:
    // The invariant culture: empty name, invariant number formats, "AM"/"PM".
    CultureInfo();

    // A culture by locale name: "de-DE", "de_DE", "pt-BR", "en", "sr-Latn-RS". An empty
    // name gives the invariant culture. A name ICU cannot parse, or whose language ICU has
    // no data for, raises ArgumentException("Culture is not supported.", "name"); a known
    // language with an unknown region ("de-XX") takes the language's data.
    static CultureInfo GetCultureInfo(const std::string& name);
    static std::optional<CultureInfo> TryGetCultureInfo(const std::string& name);

    static const CultureInfo& InvariantCulture();

    // The process's culture: the invariant one until SetCurrentCulture.
    static CultureInfo CurrentCulture();
    // Also makes its number formats the formatter's current ones.
    static void SetCurrentCulture(const CultureInfo& culture);

    // The system's culture from the environment: LC_ALL, else LC_MESSAGES, else LANG
    // ("de_DE.UTF-8", "pt_BR@euro"); "C", "POSIX", unset or unsupported give nullopt.
    static std::optional<CultureInfo> FromEnvironment();
    // A POSIX locale value reduced to a culture name: "de_DE.UTF-8" -> "de-DE";
    // empty for "", "C", "POSIX" and "C.UTF-8".
    static std::string NameFromPosixLocale(const std::string& value);

    // BCP 47 form: "de-DE", "pt-BR", "en"; empty for the invariant culture.
    const std::string& Name() const { return data_->name; }
    bool IsInvariant() const { return data_->name.empty(); }
    // "de"; "iv" for the invariant culture.
    const std::string& TwoLetterISOLanguageName() const { return data_->language; }
    // The region of the name, else the language's likely region ("de" -> "DE"); empty
    // when neither is known (and for the invariant culture).
    const std::string& TwoLetterISORegionName() const { return data_->region; }
    // "German (Germany)"; "Invariant Language (Invariant Country)" for the invariant culture.
    const std::string& EnglishName() const { return data_->englishName; }
    // "Deutsch (Deutschland)".
    const std::string& NativeName() const { return data_->nativeName; }
    bool IsRightToLeft() const { return data_->rightToLeft; }

    const NumberFormatInfo& NumberFormat() const { return data_->numberFormat; }
    const std::string& AMDesignator() const { return data_->amDesignator; }
    const std::string& PMDesignator() const { return data_->pmDesignator; }

    bool operator==(const CultureInfo& other) const { return data_->name == other.data_->name; }

private:
    struct Data {
        std::string name;
        std::string language = "iv";
        std::string region;
        std::string englishName = "Invariant Language (Invariant Country)";
        std::string nativeName = "Invariant Language (Invariant Country)";
        bool rightToLeft = false;
        NumberFormatInfo numberFormat;
        std::string amDesignator = "AM";
        std::string pmDesignator = "PM";
    };
    explicit CultureInfo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    static std::shared_ptr<const Data> Load(const std::string& name);

    std::shared_ptr<const Data> data_;
};

} // namespace engine::localization
