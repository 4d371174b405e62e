/*
 * Looks icon names up in a hash index that is built from the glyph table on the first call.
 */
#include "game/utilities/Unifont.h"

#include "game/utilities/UnifontTable.h"

#include <unordered_map>

std::string_view Unifont::FindByName(std::string_view name) {
    static const std::unordered_map<std::string_view, std::string_view> byName = [] {
        std::unordered_map<std::string_view, std::string_view> map;
        map.reserve(Orvane::Utilities::UnifontTable::kRows.size());
        // The views refer to the table's text without copying it; of two rows with one name,
        // emplace keeps the first.
        for (const auto& row : Orvane::Utilities::UnifontTable::kRows) map.emplace(row.name, row.glyph);
        return map;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? std::string_view() : it->second;
}
