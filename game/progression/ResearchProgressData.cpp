/*
 * Converts a research record to and from its saved JSON object and counts the open rooms. Both
 * directions walk the same tables of names and member pointers, which are expanded from the
 * header's lists, so a saved key always matches its field. Reading starts from an all-zero record
 * and overwrites only what the input supplies.
 */
#include "game/progression/ResearchProgressData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace Orvane::Research {

// 1 reserved + 7 rooms + 1 destination count + 56 upgrades = 65. Adding or removing a list entry
// stops the build here; reordering entries does not, though it changes the slot order.
static_assert(engine::net::NetworkWords<ResearchProgressData>::Words == 65, "the record is 65 slots");

int ResearchProgressData::GetRoomsUnlocked() const {
    int rooms = 1;
    for (const RoomField& room : Rooms()) rooms += this->*room.member ? 1 : 0;
    return rooms;
}

const std::array<ResearchProgressData::RoomField, ResearchProgressData::RoomCount>& ResearchProgressData::Rooms() {
// Adjacent literals join, so kitchen gives the key "kitchenUnlocked" beside its member pointer.
#define ORVANE_RESEARCH_ROOM_ENTRY(name) RoomField{#name "Unlocked", &ResearchProgressData::name##Unlocked},
    static const std::array<RoomField, RoomCount> rooms{{ORVANE_RESEARCH_ROOMS(ORVANE_RESEARCH_ROOM_ENTRY)}};
#undef ORVANE_RESEARCH_ROOM_ENTRY
    return rooms;
}

const std::array<ResearchProgressData::UpgradeField, ResearchProgressData::UpgradeCount>&
ResearchProgressData::Upgrades() {
#define ORVANE_RESEARCH_COUNT_ENTRY(name, cost) UpgradeField{#name "Purchased", &ResearchProgressData::name##Purchased},
    static const std::array<UpgradeField, UpgradeCount> upgrades{{ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_COUNT_ENTRY)}};
#undef ORVANE_RESEARCH_COUNT_ENTRY
    return upgrades;
}

nlohmann::ordered_json ResearchProgressData::ToJson() const {
    // An ordered object keeps insertion order; the plain json type would sort the keys.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const RoomField& room : Rooms()) o[room.name] = this->*room.member;
    o["difficultyUnlockedCount"] = difficultyUnlockedCount;
    for (const UpgradeField& upgrade : Upgrades()) o[upgrade.name] = this->*upgrade.member;
    return o;
}

namespace {

// A whole number member, held at 0..255; none when missing or not a whole number.
std::optional<std::uint8_t> Count(const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    // Unsigned values are handled first because one above the signed 64-bit range would not
    // survive the signed read below. 300 becomes 255 here, and -4 becomes 0 there.
    if (it->is_number_unsigned()) return static_cast<std::uint8_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 255));
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 255));
}

} // namespace

ResearchProgressData ResearchProgressData::FromJson(const nlohmann::json& o) {
    ResearchProgressData d;
    if (!o.is_object()) return d;
    bool anyRoomFlag = false;
    for (const RoomField& room : Rooms()) {
        auto it = o.find(room.name);
        if (it == o.end()) continue;
        // Set by the key's presence, even when its value is of the wrong kind, so such a record
        // does not fall back to the old room count.
        anyRoomFlag = true;
        if (it->is_boolean()) d.*room.member = it->get<bool>();
        else if (it->is_number_integer()) d.*room.member = it->get<std::int64_t>() != 0;
    }
    if (auto count = Count(o, "difficultyUnlockedCount"))
        d.difficultyUnlockedCount = std::min<std::uint8_t>(*count, DestinationCount);
    for (const UpgradeField& upgrade : Upgrades())
        if (auto count = Count(o, upgrade.name)) d.*upgrade.member = *count;
    // The old count applies only when no flag key exists, so it cannot reopen a room saved as
    // false. A count of 3 opens kitchen, medical and cargo.
    if (!anyRoomFlag)
        if (auto opened = Count(o, "roomsUnlockedPurchased"))
            for (int i = 0; i < std::min<int>(*opened, RoomCount); ++i) d.*Rooms()[static_cast<size_t>(i)].member = true;
    return d;
}

} // namespace Orvane::Research
