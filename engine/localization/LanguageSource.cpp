/*
 * Turns a folder of JSON files into a list of languages: the list file is read first, then the
 * term table of each accepted entry, and a language joins the result only once its table has
 * parsed as an object. Problems are logged and answered by an early return or by going on to the
 * next entry, so JSON errors do not leave this code as exceptions. A location text travels through
 * the helpers so that messages can name the file and entry. The two code helpers hold the
 * comparison rules shared by the duplicate check here and by LocalizationManager's lookups.
 */
#include "engine/localization/LanguageSource.h"

#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine::localization {

namespace {

namespace fs = std::filesystem;

std::optional<nlohmann::json> ReadJson(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError(path.generic_string() + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The arguments mean no callback, exceptions on and comments ignored. Exceptions stay on
        // because their text tells where parsing stopped, and the handler below logs it.
        return nlohmann::json::parse(text.str(), nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        Debug::LogError(path.generic_string() + ": " + e.what());
        return std::nullopt;
    }
}

// A plain file name: no folders, nothing that climbs out of the term folder.
bool IsPlainFileName(const std::string& name) {
    // The dots are compared as whole names, so a name that merely contains them, such as
    // "en..json", is accepted.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// An absent key and a value of the wrong type both give nullopt; only the latter clears `ok`. The
// flag is not set back to true here, so one flag can collect several calls. A JSON null counts as
// a wrong type.
std::optional<std::string> OptionalString(const nlohmann::json& entry, const char* key, const std::string& where,
                                          bool& ok) {
    auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    if (!it->is_string()) {
        Debug::LogError(where + ": \"" + key + "\" must be a string");
        ok = false;
        return std::nullopt;
    }
    return it->get<std::string>();
}

void ReadTerms(const nlohmann::json& table, const std::string& where, LanguageData& language) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.key().empty()) {
            Debug::LogError(where + ": a term has an empty key");
            continue;
        }
        if (!it.value().is_string()) {
            Debug::LogError(where + ": term \"" + it.key() + "\" must be a string");
            continue;
        }
        // An empty text is an untranslated term, the same as an absent one.
        auto text = it.value().get<std::string>();
        if (!text.empty()) language.Terms.emplace(it.key(), std::move(text));
    }
}

} // namespace

// Sizes are compared first, which also keeps `i` in range for `b`. The cast is needed because
// std::tolower is undefined for negative char values. "PT_br" equals "pt-BR", but "pt" does not.
bool LanguageSource::SameCode(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(a[i])));
        char y = b[i] == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(b[i])));
        if (x != y) return false;
    }
    return true;
}

// Without a separator find_first_of gives npos and substr returns the whole code: "en" stays "en",
// "sr-Latn-RS" becomes "sr".
std::string LanguageSource::LanguagePart(const std::string& code) {
    return code.substr(0, code.find_first_of("-_"));
}

LanguageSource LanguageSource::Load(const std::string& folder) {
    LanguageSource source;
    // Set before the early returns, so an empty result still tells which folder was asked for.
    source.folder_ = folder;
    const fs::path root(folder);
    const std::string listFile = (root / "languages.json").generic_string();
    auto list = ReadJson(root / "languages.json");
    if (!list) return source;
    // The object test must come first: `[]` with a string key throws on an array or a plain value.
    if (!list->is_object() || !list->contains("languages") || !(*list)["languages"].is_array()) {
        Debug::LogError(listFile + ": expected an object with a \"languages\" array");
        return source;
    }

    const auto& entries = (*list)["languages"];
    for (size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        // The number is the zero-based position in the file, skipped entries included: "language
        // 0" is the first.
        const std::string where = listFile + ": language " + std::to_string(index);
        if (!entry.is_object()) {
            Debug::LogError(where + ": expected an object");
            continue;
        }
        // Unknown keys only warn, and the entry is still used: with "enable": false the language
        // keeps its default and stays enabled.
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "name" && it.key() != "code" && it.key() != "culture" && it.key() != "enabled" &&
                it.key() != "file")
                Debug::LogWarning(where + ": unknown key \"" + it.key() + "\"");

        bool ok = true;
        auto name = OptionalString(entry, "name", where, ok);
        auto code = OptionalString(entry, "code", where, ok);
        auto culture = OptionalString(entry, "culture", where, ok);
        auto file = OptionalString(entry, "file", where, ok);
        // Tested after all four reads, so one load reports every wrongly typed string of the
        // entry.
        if (!ok) continue;
        if (!name || name->empty() || !code || code->empty()) {
            Debug::LogError(where + ": \"name\" and \"code\" are required");
            continue;
        }
        bool duplicate = false;
        // Only accepted languages are compared, so an entry dropped for a bad table leaves its
        // name and code free for a later one. Names must match exactly, codes loosely.
        for (const auto& known : source.languages_)
            if (known.Name == *name || SameCode(known.Code, *code)) duplicate = true;
        if (duplicate) {
            Debug::LogError(where + ": \"" + *name + "\" (" + *code + ") repeats a name or code listed before");
            continue;
        }
        LanguageData language;
        language.Name = *name;
        language.Code = *code;
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (!enabled->is_boolean()) {
                Debug::LogError(where + ": \"enabled\" must be true or false");
                continue;
            }
            language.Enabled = enabled->get<bool>();
        }

        // A culture that is given but unsupported does not fall back to the code; the language
        // keeps the invariant culture it was constructed with.
        if (culture) {
            if (auto found = CultureInfo::TryGetCultureInfo(*culture))
                language.Culture = *found;
            else
                Debug::LogError(where + ": culture \"" + *culture + "\" is not supported; using the invariant culture");
        } else if (auto found = CultureInfo::TryGetCultureInfo(*code)) {
            language.Culture = *found;
        } else {
            Debug::LogWarning(where + ": no culture data for code \"" + *code + "\"; using the invariant culture");
        }
        // Direction belongs to the language's script, whatever culture its numbers use.
        if (auto byCode = CultureInfo::TryGetCultureInfo(*code))
            language.RightToLeft = byCode->IsRightToLeft();
        else
            language.RightToLeft = language.Culture.IsRightToLeft();

        // The default name is checked too, since a code may hold a slash: "a/b" gives "a/b.json",
        // which is refused. An empty "file" is refused rather than replaced by the default.
        std::string fileName = file ? *file : *code + ".json";
        if (!IsPlainFileName(fileName)) {
            Debug::LogError(where + ": \"file\" must name a file in " + root.generic_string() + ", not \"" + fileName +
                            "\"");
            continue;
        }
        const fs::path tablePath = root / fileName;
        auto table = ReadJson(tablePath);
        if (!table) continue;
        if (!table->is_object()) {
            Debug::LogError(tablePath.generic_string() + ": expected an object of term key -> text");
            continue;
        }
        ReadTerms(*table, tablePath.generic_string(), language);
        source.languages_.push_back(std::move(language));
    }
    return source;
}

} // namespace engine::localization
