#pragma once
// Upper and lower case of display text by the rules of the current culture (a German sharp s
// becomes "SS", a Turkish i its dotted capital), as labels show titles and counts.
#include <string>
#include <string_view>

namespace engine::localization {

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);

} // namespace engine::localization
