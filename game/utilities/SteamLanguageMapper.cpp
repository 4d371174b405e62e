/*
 * Turns a Steam language name into a two-letter code by lowering its letters and looking the
 * result up in a fixed table.
 */
#include "game/utilities/SteamLanguageMapper.h"

#include "engine/log/Log.h"

namespace Orvane::Utilities {

const std::unordered_map<std::string, std::string>& SteamLanguageMapper::SteamToIsoMap() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Several names share a code (both Chinese ones give "zh"), so the table cannot be
    // inverted.
    static const std::unordered_map<std::string, std::string> map = {
        {"english", "en"},   {"german", "de"},     {"french", "fr"},    {"italian", "it"},   {"spanish", "es"},
        {"schinese", "zh"},  {"tchinese", "zh"},   {"japanese", "ja"},  {"koreana", "ko"},   {"russian", "ru"},
        {"portuguese", "pt"}, {"brazilian", "pt"}, {"polish", "pl"},    {"danish", "da"},    {"dutch", "nl"},
        {"finnish", "fi"},   {"norwegian", "no"},  {"swedish", "sv"},   {"hungarian", "hu"}, {"czech", "cs"},
        {"romanian", "ro"},  {"turkish", "tr"},    {"thai", "th"},      {"ukrainian", "uk"}, {"vietnamese", "vi"},
    };
    return map;
}

std::string SteamLanguageMapper::ToIsoCode(const std::string& steamLang) {
    // Works on a copy so that the log line below shows the name as it was passed in.
    std::string lower = steamLang;
    // Only ASCII letters change, whatever the locale: "SChinese" becomes "schinese" and yields
    // "zh".
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto& map = SteamToIsoMap();
    if (auto it = map.find(lower); it != map.end()) return it->second;
    engine::Debug::Log("[SteamLanguageMapper] Unknown Steam language: " + steamLang);
    return "en";
}

} // namespace Orvane::Utilities
