#pragma once
// Steam language names to ISO 639-1 codes.
#include <string>
#include <unordered_map>

namespace Orvane::Utilities {

class SteamLanguageMapper {
public:
    static const std::unordered_map<std::string, std::string>& SteamToIsoMap();
    // The code for a Steam language name in any letter case; "en" (with an info line)
    // for a name that is not listed.
    static std::string ToIsoCode(const std::string& steamLang);
};

} // namespace Orvane::Utilities
