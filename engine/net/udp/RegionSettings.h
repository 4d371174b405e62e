#pragma once
// The region table of a game: which relay serves which region code. Read from a settings
// file,
//   { "regions": [ { "code": "eu", "relay": "relay-eu.example.org:27015" }, ... ] }
// or from flags of the form "eu=HOST:PORT" (or "HOST:PORT" for a relay whose region is
// whatever it says it serves). Codes are lower-cased; letters, digits and '-', at most 32.
#include "engine/net/udp/RegionalTransport.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net::udp {

// nullopt with the reason in `error` when the file cannot be read or holds a bad entry.
std::optional<std::vector<RegionEndpoint>> LoadRegionSettings(const std::string& path, std::string& error);
std::optional<std::vector<RegionEndpoint>> ParseRegionSettings(std::string_view json, std::string& error);
std::optional<RegionEndpoint> ParseRegionFlag(std::string_view text, std::string& error);

bool IsValidRegionCode(std::string_view code);

} // namespace engine::net::udp
