#pragma once
// Text helpers of the input system: names of layouts, controls, processors and groups
// compare without regard to ASCII case.
#include <string>
#include <string_view>
#include <vector>

namespace engine::input::text {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);
// Glob match where '*' stands for any run of characters (also none), case-insensitive.
bool GlobMatch(std::string_view pattern, std::string_view name);
// Splits on `separator`, keeping empty entries.
std::vector<std::string_view> Split(std::string_view s, char separator);
// Guids compare without braces and case.
bool SameId(std::string_view a, std::string_view b);
// A fresh random identifier in the usual 8-4-4-4-12 hex form.
std::string NewGuid();

} // namespace engine::input::text
