/*
 * Changes case through ICU on a UTF-16 copy of the text. The locale is built from the process's
 * current culture on each call, so a language switch affects the next call.
 */
#include "engine/localization/TextCase.h"

#include "engine/localization/CultureInfo.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace engine::localization {

namespace {

icu::Locale CurrentLocale() {
    std::string name = CultureInfo::CurrentCulture().Name();
    // ICU's own locale names use underscores: "sr-Latn-RS" becomes "sr_Latn_RS".
    for (char& c : name)
        if (c == '-') c = '_';
    // The invariant culture's name is empty; "root" selects the language-neutral rules for it.
    return icu::Locale(name.empty() ? "root" : name.c_str());
}

} // namespace

std::string ToUpper(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    s.toUpper(CurrentLocale()).toUTF8String(out);
    return out;
}

std::string ToLower(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    s.toLower(CurrentLocale()).toUTF8String(out);
    return out;
}

} // namespace engine::localization
