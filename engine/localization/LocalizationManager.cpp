/*
 * Keeps, for each world, the loaded languages and the index of the current one, and answers
 * lookups from them. Most public methods go through Ready(), which loads the tables on first use,
 * then turn a name or code into an index and read the language stored there. The source folder is
 * shared by all worlds behind its own mutex, and the culture installed with a language is
 * process-wide too, so the world that applied one last decides it.
 */
#include "engine/localization/LocalizationManager.h"

#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/assets/ContentFile.h"
#include "engine/base/WorldLocal.h"
#include "engine/localization/RightToLeftText.h"

#include <cstdlib>
#include <mutex>

namespace engine::localization {

namespace {

// The stored value is the language's name, not its code, so renaming a language in the list makes
// a saved choice miss and the start falls through to the system's language.
constexpr const char* kLanguagePref = "Language";

std::mutex g_folderMutex;
std::string g_folder;

struct State {
    bool initialized = false;
    LanguageSource source;
    // Index into source.languages(), or -1 for none. It has meaning only for the list it was
    // chosen from, so replacing `source` requires choosing it again.
    int current = -1;
    Event<> languageChanged;
};

State& WorldState() { return WorldStatic<State>(); }

// Lookups must start here: WorldState() alone may return a state whose tables are not loaded yet.
State& Ready() {
    LocalizationManager::InitializeIfNeeded();
    return WorldState();
}

int FindByName(const State& state, const std::string& name, bool enabledOnly) {
    const auto& languages = state.source.languages();
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].Name == name && (!enabledOnly || languages[i].Enabled)) return int(i);
    return -1;
}

// The first pass looks for the full code in the whole list, so it beats an earlier partial match.
// With "pt-PT", "pt-BR" listed, "pt_BR" gives 1, while "pt-AO" finds no full match and gives 0,
// the first "pt". With enabledOnly, a disabled "pt-BR" also leads to "pt-PT".
int FindByCode(const State& state, const std::string& code, bool exactMatch, bool enabledOnly) {
    const auto& languages = state.source.languages();
    for (size_t i = 0; i < languages.size(); ++i)
        if (LanguageSource::SameCode(languages[i].Code, code) && (!enabledOnly || languages[i].Enabled)) return int(i);
    if (exactMatch) return -1;
    const std::string part = LanguageSource::LanguagePart(code);
    for (size_t i = 0; i < languages.size(); ++i)
        if (LanguageSource::SameCode(LanguageSource::LanguagePart(languages[i].Code), part) &&
            (!enabledOnly || languages[i].Enabled))
            return int(i);
    return -1;
}

// The system's language code from the environment ("de_DE.UTF-8" -> "de-DE").
std::string SystemLanguageCode() {
    // The first variable with a value decides, even when it reduces to an empty name: LC_ALL=C
    // gives "" although LANG may name a language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return CultureInfo::NameFromPosixLocale(value);
    }
    return {};
}

// A saved name that is missing or disabled is passed over but stays in the preferences, so it
// counts again once the language is offered. The result is -1 only when no language is enabled.
int ChooseStartLanguage(const State& state) {
    if (PlayerPrefs::HasKey(kLanguagePref))
        if (int saved = FindByName(state, PlayerPrefs::GetString(kLanguagePref), true); saved >= 0) return saved;
    if (std::string system = SystemLanguageCode(); !system.empty())
        if (int found = FindByCode(state, system, false, true); found >= 0) return found;
    const auto& languages = state.source.languages();
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].Enabled) return int(i);
    return -1;
}

// Without a current language the process keeps the culture it had.
void ApplyCulture(const State& state) {
    if (state.current >= 0)
        CultureInfo::SetCurrentCulture(state.source.languages()[size_t(state.current)].Culture);
}

} // namespace

// An empty folder restores the default. Worlds already loaded keep their tables until Reload.
void LocalizationManager::SetSourceFolder(std::string folder) {
    std::lock_guard lock(g_folderMutex);
    g_folder = std::move(folder);
}

std::string LocalizationManager::SourceFolder() {
    {
        // The inner scope releases the lock before the default path is worked out.
        std::lock_guard lock(g_folderMutex);
        if (!g_folder.empty()) return g_folder;
    }
    return ContentFilePath("localization");
}

void LocalizationManager::InitializeIfNeeded() {
    State& state = WorldState();
    if (state.initialized) return;
    // Set before loading, so a call that gets back here during the load, for instance from a log
    // sink, returns at once instead of starting a second one. It also means a failed load is not
    // repeated on each lookup.
    state.initialized = true;
    state.source = LanguageSource::Load(SourceFolder());
    state.current = ChooseStartLanguage(state);
    if (state.current < 0 && !state.source.languages().empty())
        Debug::LogWarning(state.source.folder() + ": no language is enabled");
    ApplyCulture(state);
}

bool LocalizationManager::IsInitialized() { return WorldState().initialized; }

void LocalizationManager::Reload() {
    State& state = WorldState();
    // Copied, because the name belongs to the list that the reload replaces.
    const std::string previous = state.initialized && state.current >= 0
                                     ? state.source.languages()[size_t(state.current)].Name
                                     : std::string();
    state.initialized = false;
    InitializeIfNeeded();
    if (previous.empty()) return;
    // Initialization chooses as at a fresh start, which may differ from the language in use. If
    // English was current only as the first enabled entry and the new list puts German first,
    // German is chosen and then English is put back here.
    if (int kept = FindByName(state, previous, true); kept >= 0 && kept != state.current) {
        state.current = kept;
        ApplyCulture(state);
    }
}

const std::vector<LanguageData>& LocalizationManager::Languages() { return Ready().source.languages(); }

std::vector<std::string> LocalizationManager::GetAllLanguages(bool skipDisabled) {
    std::vector<std::string> names;
    for (const auto& language : Languages())
        if (language.Enabled || !skipDisabled) names.push_back(language.Name);
    return names;
}

std::vector<std::string> LocalizationManager::GetAllLanguagesCode(bool allowRegions, bool skipDisabled) {
    std::vector<std::string> codes;
    for (const auto& language : Languages()) {
        if (!language.Enabled && skipDisabled) continue;
        std::string code = allowRegions ? language.Code : LanguageSource::LanguagePart(language.Code);
        bool listed = false;
        // The spelling listed first is kept. Without regions, "pt-BR" and "pt-PT" both become "pt"
        // and give one entry.
        for (const auto& known : codes) listed = listed || LanguageSource::SameCode(known, code);
        if (!listed) codes.push_back(std::move(code));
    }
    return codes;
}

std::string LocalizationManager::GetLanguageFromCode(const std::string& code, bool exactMatch) {
    const State& state = Ready();
    // Disabled languages are found as well, unlike in SetCurrentLanguageCode.
    int found = FindByCode(state, code, exactMatch, false);
    return found < 0 ? std::string() : state.source.languages()[size_t(found)].Name;
}

std::string LocalizationManager::GetLanguageCode(const std::string& language) {
    const State& state = Ready();
    int found = FindByName(state, language, false);
    return found < 0 ? std::string() : state.source.languages()[size_t(found)].Code;
}

bool LocalizationManager::HasLanguage(const std::string& language, bool skipDisabled) {
    return FindByName(Ready(), language, skipDisabled) >= 0;
}

std::string LocalizationManager::CurrentLanguage() {
    const State& state = Ready();
    return state.current < 0 ? std::string() : state.source.languages()[size_t(state.current)].Name;
}

std::string LocalizationManager::CurrentLanguageCode() {
    const State& state = Ready();
    return state.current < 0 ? std::string() : state.source.languages()[size_t(state.current)].Code;
}

bool LocalizationManager::IsRightToLeft() {
    const State& state = Ready();
    return state.current >= 0 && state.source.languages()[size_t(state.current)].RightToLeft;
}

bool LocalizationManager::SetCurrentLanguage(const std::string& language) {
    State& state = Ready();
    int found = FindByName(state, language, true);
    if (found < 0) {
        Debug::LogWarning("Localization: \"" + language + "\" is not an enabled language; keeping \"" +
                          CurrentLanguage() + "\"");
        return false;
    }
    // Saved even when unchanged: an explicit choice outlasts a later change of the system language.
    PlayerPrefs::SetString(kLanguagePref, language);
    if (found == state.current) return true;
    // Index and culture are both in place before the event is raised, so handlers that fetch texts
    // or format numbers already get the new language.
    state.current = found;
    ApplyCulture(state);
    state.languageChanged.Invoke();
    return true;
}

bool LocalizationManager::SetCurrentLanguageCode(const std::string& code) {
    const State& state = Ready();
    // The match must be exact: "pt" does not select "pt-BR". The switch then goes by name, so
    // saving, culture and event are handled in one place.
    int found = FindByCode(state, code, true, true);
    if (found < 0) {
        Debug::LogWarning("Localization: no enabled language has the code \"" + code + "\"");
        return false;
    }
    return SetCurrentLanguage(state.source.languages()[size_t(found)].Name);
}

std::optional<std::string> LocalizationManager::GetTranslation(const std::string& term,
                                                               const TranslationOptions& options,
                                                               const std::string& overrideLanguage) {
    const State& state = Ready();
    // An override may name a disabled language, and it does not alter the current one. A term
    // missing there is not looked up in another language.
    int index = overrideLanguage.empty() ? state.current : FindByName(state, overrideLanguage, false);
    if (index < 0) return std::nullopt;
    const LanguageData& language = state.source.languages()[size_t(index)];
    auto it = language.Terms.find(term);
    if (it == language.Terms.end()) return std::nullopt;
    // The stored text stays in reading order; only the returned copy is converted.
    if (options.FixForRTL && language.RightToLeft) return FixRightToLeftForDisplay(it->second);
    return it->second;
}

bool LocalizationManager::TryGetTranslation(const std::string& term, std::string& translation,
                                            const TranslationOptions& options, const std::string& overrideLanguage) {
    // On failure `translation` is left untouched, so a caller can put its fallback there
    // beforehand.
    auto found = GetTranslation(term, options, overrideLanguage);
    if (!found) return false;
    translation = std::move(*found);
    return true;
}

// Taken without Ready(), so subscribing does not load the tables. Reload refills the same State,
// so subscriptions survive it.
Event<>& LocalizationManager::LanguageChanged() { return WorldState().languageChanged; }

} // namespace engine::localization
