#pragma once
// Right-to-left text prepared for a renderer that draws characters in string order and
// knows neither the bidirectional algorithm nor Arabic joining: letters are replaced by
// their joined presentation forms, then each line is put into visual (left-to-right
// drawing) order by the Unicode bidirectional algorithm with a right-to-left base
// direction. Runs of digits and embedded left-to-right words keep their own reading
// order; paired brackets are mirrored.
#include <string>
#include <string_view>

namespace engine::localization {

// Lines ("\n") are reordered one by one and keep their order. Invalid UTF-8 comes out
// with U+FFFD in place of the bad bytes.
std::string FixRightToLeftForDisplay(std::string_view text);

} // namespace engine::localization
