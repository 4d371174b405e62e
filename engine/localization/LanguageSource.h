#pragma once
// The term tables on disk: a folder with "languages.json", the list of languages, and
// one table per language ("en.json": an object of term key -> text).
//
//   languages.json: {"languages": [
//       {"name": "English", "code": "en", "culture": "en-US"},
//       {"name": "Portuguese (Brazil)", "code": "pt-BR", "enabled": false, "file": "pt-BR.json"}]}
//
// "name" and "code" are required and unique (codes compared without case, "_" as "-");
// "culture" (number formats) defaults to the code; "enabled" defaults to true; "file"
// defaults to "<code>.json" and must be a file name inside the folder. Both kinds of file
// may hold // comments.
//
// Loading loses nothing it can keep: every fault is logged as an error naming the file,
// and only the faulty entry is skipped (a language whose table cannot be read is left
// out of the list; a term whose text is not a string is left out of its table).
#include "engine/localization/CultureInfo.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine::localization {

struct LanguageData {
    std::string Name;
    std::string Code;
    // The culture whose number formats apply while the language is current.
    CultureInfo Culture;
    bool Enabled = true;
    bool RightToLeft = false;
    std::unordered_map<std::string, std::string> Terms;
};

class LanguageSource {
public:
    // Reads `folder`; a missing or unreadable list gives no languages (and an error).
    static LanguageSource Load(const std::string& folder);

    const std::vector<LanguageData>& languages() const { return languages_; }
    const std::string& folder() const { return folder_; }

    // Codes are equal without case and with "_" read as "-": "pt_br" is "pt-BR".
    static bool SameCode(const std::string& a, const std::string& b);
    // The language part of a code: "pt-BR" -> "pt".
    static std::string LanguagePart(const std::string& code);

private:
    std::string folder_;
    std::vector<LanguageData> languages_;
};

} // namespace engine::localization
