#pragma once
// The localization package: the term tables of every language, the current language and
// the language list. Each world has its own (peers in one test process can show different
// languages); the culture that follows the current language is process-wide, since the
// number formatter's current culture is.
//
// Lookups never fail for a missing term: they answer "no translation" and the caller
// decides what to show. Every call initializes the package on first use.
#include "engine/core/Event.h"
#include "engine/localization/LanguageSource.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::localization {

// How a found text is prepared for display.
struct TranslationOptions {
    // In a right-to-left language, give the text in visual order with joined Arabic
    // letters (see RightToLeftText.h), for the whole text without a line-length limit.
    // Numbers keep their digit order.
    bool FixForRTL = false;
};

class LocalizationManager {
public:
    // The folder of the term tables, process-wide: the folder set here; else "localization"
    // in the content folder (engine::ContentRoot()). Worlds initialized afterwards read it.
    static void SetSourceFolder(std::string folder);
    static std::string SourceFolder();

    // Loads the tables once per world and chooses the current language: the one saved in
    // the preferences ("Language", by name) when it is enabled; else the system's language
    // (LC_ALL, LC_MESSAGES or LANG), by full code then by language part; else the first
    // enabled language. Installs that language's culture.
    static void InitializeIfNeeded();
    static bool IsInitialized();
    // Reads the tables again and keeps the current language when it is still offered.
    static void Reload();

    // All languages in list order, disabled ones included; valid until Reload.
    static const std::vector<LanguageData>& Languages();
    // Names ("English") in list order.
    static std::vector<std::string> GetAllLanguages(bool skipDisabled = true);
    // Codes in list order; without regions "pt-BR" is given as "pt", each code once.
    static std::vector<std::string> GetAllLanguagesCode(bool allowRegions = true, bool skipDisabled = true);
    // The name of the language with this code ("pt-BR", "pt_br"); without an exact match
    // also the first language with the same language part. Empty when there is none.
    static std::string GetLanguageFromCode(const std::string& code, bool exactMatch = true);
    // The code of a language by name; empty when unknown.
    static std::string GetLanguageCode(const std::string& language);
    static bool HasLanguage(const std::string& language, bool skipDisabled = true);

    // Empty while no language is offered.
    static std::string CurrentLanguage();
    static std::string CurrentLanguageCode();
    // Whether the current language is written right to left.
    static bool IsRightToLeft();
    // Switches to an enabled language by name, saves the choice in the preferences,
    // installs its culture and raises LanguageChanged. Unknown or disabled names are
    // refused with a warning (false) and change nothing; the current name is only saved.
    static bool SetCurrentLanguage(const std::string& language);
    static bool SetCurrentLanguageCode(const std::string& code);

    // The text of `term` in the current language, or in `overrideLanguage` (a name) when
    // given; nullopt when that language has no text for it or is not known.
    static std::optional<std::string> GetTranslation(const std::string& term, const TranslationOptions& options = {},
                                                     const std::string& overrideLanguage = {});
    static bool TryGetTranslation(const std::string& term, std::string& translation,
                                  const TranslationOptions& options = {}, const std::string& overrideLanguage = {});

    // Raised after the current language changed (texts on screen re-label themselves).
    static Event<>& LanguageChanged();
};

} // namespace engine::localization
