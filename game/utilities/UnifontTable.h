#pragma once
// The icon font's glyph table: icon names and the UTF-8 text of their private-use
// code points. Generated from tools/unifont/glyph-runs.txt.
#include <array>
#include <string_view>

namespace Orvane::Utilities::UnifontTable {

struct Row {
    std::string_view name;
    std::string_view glyph;
};

extern const std::array<Row, 2317> kRows;

} // namespace Orvane::Utilities::UnifontTable
