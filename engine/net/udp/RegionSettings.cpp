/*
 * Turns region settings, from a JSON file or a single flag, into the entries a RegionalTransport
 * routes by. LoadRegionSettings reads the file and passes its text to ParseRegionSettings;
 * ParseRegionFlag handles one entry by itself. Both parsers share the code check, the lower-casing
 * and ParseEndpoint, and report failure as nullopt with a reason in `error`. One bad entry rejects
 * the whole list.
 */
#include "engine/net/udp/RegionSettings.h"

#include "engine/text/AsciiCase.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <sstream>

namespace engine::net::udp {

bool IsValidRegionCode(std::string_view code) {
    if (code.empty() || code.size() > 32) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

std::optional<RegionEndpoint> ParseRegionFlag(std::string_view text, std::string& error) {
    RegionEndpoint entry;
    std::string_view address = text;
    // Splits at the first '='. Text without one is all address and leaves the code empty, while
    // "=HOST:PORT" is refused because its code is empty.
    if (auto eq = text.find('='); eq != std::string_view::npos) {
        std::string_view code = text.substr(0, eq);
        if (!IsValidRegionCode(code)) {
            error = "bad region code '" + std::string(code) + "'";
            return std::nullopt;
        }
        entry.code = engine::AsciiLower(code);
        address = text.substr(eq + 1);
    }
    auto relay = ParseEndpoint(address, error);
    if (!relay) return std::nullopt;
    entry.relay = *relay;
    return entry;
}

std::optional<std::vector<RegionEndpoint>> ParseRegionSettings(std::string_view json, std::string& error) {
    // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the region settings are not a JSON object";
        return std::nullopt;
    }
    auto list = doc.find("regions");
    if (list == doc.end() || !list->is_array()) {
        error = "the region settings have no \"regions\" list";
        return std::nullopt;
    }
    std::vector<RegionEndpoint> out;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& item = (*list)[i];
        std::string where = "region entry " + std::to_string(i + 1);
        // contains() has to come first, since [] on a const object must not be used with a missing
        // key.
        if (!item.is_object() || !item.contains("relay") || !item["relay"].is_string()) {
            error = where + " has no \"relay\" address";
            return std::nullopt;
        }
        RegionEndpoint entry;
        // Leaving "code" out is allowed and means whatever region the relay serves; an empty
        // string is an error.
        if (item.contains("code")) {
            if (!item["code"].is_string() || !IsValidRegionCode(item["code"].get<std::string>())) {
                error = where + " has a bad \"code\"";
                return std::nullopt;
            }
            entry.code = engine::AsciiLower(item["code"].get<std::string>());
        }
        std::string why;
        auto relay = ParseEndpoint(item["relay"].get<std::string>(), why);
        if (!relay) {
            error = where + ": " + why;
            return std::nullopt;
        }
        entry.relay = *relay;
        out.push_back(std::move(entry));
    }
    // An empty list is refused here, so a successful result has at least one entry.
    if (out.empty()) {
        error = "the region settings list no region";
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<RegionEndpoint>> LoadRegionSettings(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the region settings '" + path + "'";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseRegionSettings(text.str(), error);
    // Puts the path in front of the parser's reason, as in "PATH: region entry 2 has a bad
    // "code"".
    if (!parsed) error = path + ": " + error;
    return parsed;
}

} // namespace engine::net::udp
