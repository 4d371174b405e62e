/*
 * Builds the fixed tables of upgrades, areas and rooms on first use and answers from them what a
 * player owns, may buy next and can pay for. Rows hold member pointers, so the same loops read
 * counts, flags and price lists from whichever progress record and config the caller passes.
 * Upgrade names, placements, counts and prices are joined by index alone, so row order matters as
 * much as content. The single-item rules feed the counters, ending in CountAffordableResearch;
 * nothing here changes the progress record.
 */
#include "game/progression/ResearchUpgradeTable.h"

#include <fmt/format.h>

namespace Orvane::Progression {

namespace {

using V = ResearchView;
using RPD = Research::ResearchProgressData;

// The area and slot of each upgrade, in record order, with the few shared description keys.
struct Placement {
    V area;
    std::uint8_t position;
    const char* sharedDescription;
};

// The key the quarters poster builds from its own stem, so that row carries no override; the
// cockpit and kitchen posters also keep their own.
constexpr const char* SharedPoster = "quartersPropagandaPoster_desc";

// Row i describes entry i of ORVANE_RESEARCH_UPGRADES. An area's rows must stay together with
// positions 1, 2, 3 and so on, because UpgradesOf takes one unbroken run and UpgradeAt turns a
// position straight into an index. Missing rows still compile: the tail is zero-filled and reads
// as Shipwide, position 0.
constexpr std::array<Placement, RPD::UpgradeCount> Placements{{
    {V::Shipwide, 1, nullptr}, {V::Shipwide, 2, nullptr}, {V::Shipwide, 3, nullptr}, {V::Shipwide, 4, nullptr},
    {V::Shipwide, 5, nullptr}, {V::Shipwide, 6, nullptr},
    {V::Cockpit, 1, nullptr}, {V::Cockpit, 2, nullptr}, {V::Cockpit, 3, nullptr}, {V::Cockpit, 4, nullptr},
    {V::Cockpit, 5, nullptr}, {V::Cockpit, 6, nullptr},
    {V::Kitchen, 1, nullptr}, {V::Kitchen, 2, nullptr}, {V::Kitchen, 3, nullptr}, {V::Kitchen, 4, nullptr},
    {V::Kitchen, 5, nullptr}, {V::Kitchen, 6, nullptr}, {V::Kitchen, 7, nullptr},
    {V::Medical, 1, nullptr}, {V::Medical, 2, nullptr}, {V::Medical, 3, nullptr}, {V::Medical, 4, nullptr},
    {V::Medical, 5, nullptr}, {V::Medical, 6, nullptr}, {V::Medical, 7, nullptr}, {V::Medical, 8, SharedPoster},
    {V::Cargo, 1, nullptr}, {V::Cargo, 2, nullptr}, {V::Cargo, 3, nullptr}, {V::Cargo, 4, nullptr},
    {V::Cargo, 5, nullptr}, {V::Cargo, 6, nullptr}, {V::Cargo, 7, SharedPoster},
    {V::Quarters, 1, nullptr}, {V::Quarters, 2, nullptr}, {V::Quarters, 3, nullptr}, {V::Quarters, 4, nullptr},
    {V::Quarters, 5, nullptr}, {V::Quarters, 6, nullptr}, {V::Quarters, 7, nullptr},
    {V::Botany, 1, nullptr}, {V::Botany, 2, nullptr}, {V::Botany, 3, nullptr}, {V::Botany, 4, "botanyUnknownUpgrade_desc"},
    {V::Botany, 5, SharedPoster},
    {V::Mechanical, 1, nullptr}, {V::Mechanical, 2, nullptr}, {V::Mechanical, 3, nullptr}, {V::Mechanical, 4, nullptr},
    {V::Mechanical, 5, nullptr}, {V::Mechanical, 6, nullptr}, {V::Mechanical, 7, SharedPoster},
    {V::Engines, 1, nullptr}, {V::Engines, 2, "enginesShipSpeed_desc"}, {V::Engines, 3, SharedPoster},
}};

// The stems ("shipWideHealth") and "<stem>_desc" of each upgrade, built once so the table can
// hand out stable pointers.
struct Names {
    std::array<std::string, RPD::UpgradeCount> stems, descriptions;
};
// Pointers are taken from the finished static, not from the local n: a short std::string may keep
// its characters inside the object, so a move could leave earlier pointers dangling.
const Names& UpgradeNames() {
    static const Names names = [] {
        Names n;
        for (size_t i = 0; i < n.stems.size(); ++i) {
            std::string field = RPD::Upgrades()[i].name;
            const std::string suffix = "Purchased";
            // shipWideHealthPurchased becomes shipWideHealth, then shipWideHealth_desc; a name
            // without the suffix is kept whole.
            if (field.size() > suffix.size() && field.compare(field.size() - suffix.size(), suffix.size(), suffix) == 0)
                field.resize(field.size() - suffix.size());
            n.stems[i] = field;
            n.descriptions[i] = field + "_desc";
        }
        return n;
    }();
    return names;
}

} // namespace

const std::array<ResearchUpgrade, RPD::UpgradeCount>& Upgrades() {
    static const std::array<ResearchUpgrade, RPD::UpgradeCount> table = [] {
        std::array<ResearchUpgrade, RPD::UpgradeCount> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const Placement& p = Placements[i];
            t[i] = ResearchUpgrade{UpgradeNames().stems[i].c_str(), p.area,
                                   p.position,
                                   RPD::Upgrades()[i].member,
                                   ResearchConfigSO::UpgradeCosts()[i],
                                   p.sharedDescription ? p.sharedDescription : UpgradeNames().descriptions[i].c_str()};
        }
        return t;
    }();
    return table;
}

// Finds the area's first row, then runs on while the area stays the same: Kitchen starts at 12 and
// stops at 19, giving seven. The span views the static table, so it stays valid after the call.
std::span<const ResearchUpgrade> UpgradesOf(ResearchView area) {
    const auto& all = Upgrades();
    size_t first = 0;
    while (first < all.size() && all[first].area != area) ++first;
    size_t last = first;
    while (last < all.size() && all[last].area == area) ++last;
    return std::span<const ResearchUpgrade>(all.data() + first, last - first);
}

const ResearchUpgrade* UpgradeAt(ResearchView area, std::uint8_t position) {
    auto set = UpgradesOf(area);
    if (position == 0 || position > set.size()) return nullptr;
    return &set[position - 1];
}

// requiredRoom is the index of the row above, which makes the rooms a chain opened one after
// another.
const std::array<ResearchRoom, RPD::RoomCount>& Rooms() {
    static const std::array<ResearchRoom, RPD::RoomCount> rooms{{
        {V::Kitchen, &RPD::kitchenUnlocked, &ResearchConfigSO::kitchenUnlockCosts, -1, "Unlock Kitchen", "room_kitchen",
         "+25%", ""},
        {V::Medical, &RPD::medicalUnlocked, &ResearchConfigSO::medicalUnlockCosts, 0, "Unlock Medical Bay",
         "room_medical", "+25%", "research_room_medical_requirements"},
        {V::Cargo, &RPD::cargoUnlocked, &ResearchConfigSO::cargoUnlockCosts, 1, "Unlock Cargo", "room_cargo", "+50%",
         "research_room_cargo_requirements"},
        {V::Quarters, &RPD::quartersUnlocked, &ResearchConfigSO::quartersUnlockCosts, 2, "Unlock Quarters",
         "room_quarters", "+100%", "research_room_quarters_requirements"},
        {V::Botany, &RPD::botanyUnlocked, &ResearchConfigSO::botanyUnlockCosts, 3, "Unlock Botany", "room_botany",
         "+150%", "research_room_botany_requirements"},
        {V::Mechanical, &RPD::mechanicalUnlocked, &ResearchConfigSO::mechanicalUnlockCosts, 4, "Unlock Mechanical",
         "room_mechancical", "+150%", "research_room_mechanical_requirements"},
        {V::Engines, &RPD::enginesUnlocked, &ResearchConfigSO::enginesUnlockCosts, 5, "Unlock Engines", "room_engines",
         "+200%", "research_room_engines_requirements"},
    }};
    return rooms;
}

// Row n must hold the view whose enum value is n, because RoomOf indexes with the view itself:
// Cargo is 4, row 4 names room 2, and Rooms()[2] is cargo.
const std::array<ResearchArea, AreaCount>& Areas() {
    static const std::array<ResearchArea, AreaCount> areas{{
        {V::Shipwide, "room_shipwide", -1},
        {V::Cockpit, "room_cockpit", -1},
        {V::Kitchen, "room_kitchen", 0},
        {V::Medical, "room_medical", 1},
        {V::Cargo, "room_cargo", 2},
        {V::Quarters, "room_quarters", 3},
        {V::Botany, "room_botany", 4},
        {V::Mechanical, "room_mechancical", 5},
        {V::Engines, "room_engines", 6},
    }};
    return areas;
}

const ResearchRoom* RoomOf(ResearchView view) {
    if (!IsArea(view)) return nullptr;
    int room = Areas()[static_cast<size_t>(view)].room;
    return room < 0 ? nullptr : &Rooms()[static_cast<size_t>(room)];
}

bool IsAreaOpen(const RPD& d, ResearchView area) {
    if (!IsArea(area)) return false;
    const ResearchRoom* room = RoomOf(area);
    // Past the IsArea test, a null room can only mean Shipwide or Cockpit, which have no flag to
    // check.
    return !room || d.*(room->flag);
}

bool RoomIsNextInLine(const RPD& d, const ResearchRoom& room) {
    return room.requiredRoom < 0 || d.*(Rooms()[static_cast<size_t>(room.requiredRoom)].flag);
}

RoomUnlockState RoomButtonState(const RPD& d, ResearchView area) {
    const ResearchRoom* room = RoomOf(area);
    if (!room) return RoomUnlockState::Unlocked;
    if (d.*(room->flag)) return RoomUnlockState::Unlocked;
    return RoomIsNextInLine(d, *room) ? RoomUnlockState::ReadyToUnlock : RoomUnlockState::Locked;
}

ResearchView DestinationView(int k) { return static_cast<ResearchView>(static_cast<int>(V::Mars) + k); }

bool DestinationRoomRequirementMet(const RPD& d, int k) {
    switch (k) {
    case 0: return true;
    case 1:
    case 2: return d.medicalUnlocked;
    case 3:
    case 4: return d.quartersUnlocked;
    default: return false;
    }
}

bool DestinationOnOffer(const RPD& d, int k) {
    // Equality puts destinations on sale one at a time: at a count of 2 only k = 2 can be on
    // offer. At a count of 5 the range test refuses k = 5.
    return k >= 0 && k < DestinationCount && d.difficultyUnlockedCount == k && DestinationRoomRequirementMet(d, k);
}

std::optional<std::int32_t> DestinationCost(const ResearchConfigSO* config, int k) {
    if (!config || k < 0 || static_cast<size_t>(k) >= config->difficultyCosts.size()) return std::nullopt;
    return config->difficultyCosts[static_cast<size_t>(k)];
}

DifficultyUnlockState DestinationButtonState(const RPD& d, int k, const ResearchConfigSO* config, const CanAfford& canAfford) {
    // A count of 3 makes k = 0, 1 and 2 Unlocked. This must precede the offer test, which would
    // turn those into Locked.
    if (d.difficultyUnlockedCount >= k + 1) return DifficultyUnlockState::Unlocked;
    if (!DestinationOnOffer(d, k)) return DifficultyUnlockState::Locked;
    return canAfford(DestinationCost(config, k).value_or(0)) ? DifficultyUnlockState::ReadyToUnlockCanAfford
                                                             : DifficultyUnlockState::ReadyToUnlock;
}

std::optional<std::int32_t> NextUpgradeCost(const RPD& d, const ResearchConfigSO& config, const ResearchUpgrade& u) {
    const auto& list = config.*(u.costs);
    // The number of levels bought is also the index of the next price: with {50}, a count of 0
    // gives 50 and a count of 1 gives none.
    const size_t n = d.*(u.count);
    if (n >= list.size()) return std::nullopt;
    return list[n];
}

// An upgrade adds at most 1, for its next level, and prices are asked about separately: against a
// balance of 3, two upgrades costing 3 both count.
int CountAffordableInArea(const RPD& d, const ResearchConfigSO& config, ResearchView area, const CanAfford& canAfford) {
    int n = 0;
    for (const ResearchUpgrade& u : UpgradesOf(area))
        if (auto cost = NextUpgradeCost(d, config, u); cost && canAfford(*cost)) ++n;
    return n;
}

bool CanAffordNextRoomUnlock(const RPD& d, const ResearchConfigSO& config, const CanAfford& canAfford) {
    for (const ResearchRoom& room : Rooms()) {
        if (d.*(room.flag)) continue;
        const auto& list = config.*(room.unlockCosts);
        // The first locked room settles the answer, so a cheaper one further on is not considered.
        // An empty price list gives false.
        return !list.empty() && canAfford(list[0]);
    }
    return false;
}

bool CanAffordNextDifficultyUnlock(const RPD& d, const ResearchConfigSO& config, const CanAfford& canAfford) {
    const int k = d.difficultyUnlockedCount;
    if (!DestinationOnOffer(d, k)) return false;
    auto cost = DestinationCost(&config, k);
    return cost && canAfford(*cost);
}

// Three affordable upgrades in open areas, an affordable next room and no destination on offer
// make 4.
int CountAffordableResearch(const RPD& d, const ResearchConfigSO& config, const CanAfford& canAfford) {
    int total = 0;
    for (const ResearchArea& area : Areas())
        if (IsAreaOpen(d, area.view)) total += CountAffordableInArea(d, config, area.view, canAfford);
    if (CanAffordNextRoomUnlock(d, config, canAfford)) ++total;
    if (CanAffordNextDifficultyUnlock(d, config, canAfford)) ++total;
    return total;
}

AreaProgress AreaCounter(const RPD& d, const ResearchConfigSO& config, ResearchView area) {
    AreaProgress p;
    for (const ResearchUpgrade& u : UpgradesOf(area)) {
        // Counts are added as stored, not capped at the list length. With the default prices
        // Shipwide has six one-level upgrades, so one purchase gives 1 of 6.
        p.bought += d.*(u.count);
        p.total += static_cast<int>((config.*(u.costs)).size());
    }
    return p;
}

std::string CounterText(int current, int total) { return fmt::format("{0}/{1}", current, total); }

} // namespace Orvane::Progression
