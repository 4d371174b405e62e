#pragma once
// What research sells and the rules for selling it, without any screen: the 56 upgrades by
// area and position, the seven rooms in the order they open, the five destinations after the
// Moon, and the counts the research screen and the badges show. Affordability is asked of the
// caller (the local balance, or the host's mirrored one), so one rule serves every reader.
#include "game/progression/ResearchConfigSO.h"
#include "game/progression/ResearchProgressData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Orvane::Progression {

// The page of the research screen: the nine areas, then the six destinations.
enum class ResearchView : std::uint8_t {
    Shipwide = 0,
    Cockpit = 1,
    Kitchen = 2,
    Medical = 3,
    Cargo = 4,
    Quarters = 5,
    Botany = 6,
    Mechanical = 7,
    Engines = 8,
    Moon = 9,
    Mars = 10,
    Io = 11,
    Titan = 12,
    Uranus = 13,
    DeepSpace = 14,
};
constexpr int AreaCount = 9;
constexpr bool IsArea(ResearchView v) { return static_cast<std::uint8_t>(v) < AreaCount; }

enum class RoomUnlockState : std::uint8_t { Unknown = 0, Locked = 1, ReadyToUnlock = 2, ReadyToUnlockCanAfford = 3, Unlocked = 4 };
enum class DifficultyUnlockState : std::uint8_t { Unknown = 0, Locked = 1, ReadyToUnlock = 2, ReadyToUnlockCanAfford = 3, Unlocked = 4 };

using CountMember = std::uint8_t Research::ResearchProgressData::*;
using FlagMember = bool Research::ResearchProgressData::*;
using CanAfford = std::function<bool(std::int64_t cost)>;

struct ResearchUpgrade {
    const char* name;            // the field stem: `<name>Purchased`, `<name>Costs`
    ResearchView area;
    std::uint8_t position;       // 1-based slot on its area's page
    CountMember count;
    ResearchConfigSO::CostList costs;
    const char* descriptionKey;  // "<name>_desc", or a shared key for a few
};

struct ResearchRoom {
    ResearchView view;
    FlagMember flag;
    ResearchConfigSO::CostList unlockCosts;
    int requiredRoom;            // index into Rooms(), -1 for the kitchen
    const char* caption;         // "Unlock Kitchen" …
    const char* titleKey;        // "room_kitchen" …
    const char* bonusText;       // "+25%" …
    const char* requirementKey;  // empty for the kitchen
};

struct ResearchArea {
    ResearchView view;
    const char* titleKey;
    int room;                    // index into Rooms(), -1 for the two that are always open
};

// All 56 in record order; each area's upgrades are consecutive, in slot order.
const std::array<ResearchUpgrade, Research::ResearchProgressData::UpgradeCount>& Upgrades();
// The upgrades of an area page (empty for a destination).
std::span<const ResearchUpgrade> UpgradesOf(ResearchView area);
// The upgrade at a 1-based slot of an area; none for 0, past the last slot or a destination.
const ResearchUpgrade* UpgradeAt(ResearchView area, std::uint8_t position);
const std::array<ResearchRoom, Research::ResearchProgressData::RoomCount>& Rooms();
const std::array<ResearchArea, AreaCount>& Areas();
// The room of an area view, none for the ship-wide area, the cockpit and destinations.
const ResearchRoom* RoomOf(ResearchView view);

// Ship-wide and cockpit always; a room while its flag is set.
bool IsAreaOpen(const Research::ResearchProgressData& d, ResearchView area);
// The button state from the research state alone (never ReadyToUnlockCanAfford).
RoomUnlockState RoomButtonState(const Research::ResearchProgressData& d, ResearchView area);
// Whether a locked room may be bought now: its predecessor is open (the kitchen: always).
bool RoomIsNextInLine(const Research::ResearchProgressData& d, const ResearchRoom& room);

// Destinations after the Moon, k = 0 (Mars) … 4 (DeepSpace).
constexpr int DestinationCount = Research::ResearchProgressData::DestinationCount;
ResearchView DestinationView(int k);
// Io and Titan need the medical room, Uranus and DeepSpace the quarters; Mars nothing.
bool DestinationRoomRequirementMet(const Research::ResearchProgressData& d, int k);
// Next in line (the count equals k) and its room requirement holds.
bool DestinationOnOffer(const Research::ResearchProgressData& d, int k);
// Element k of difficultyCosts, or none.
std::optional<std::int32_t> DestinationCost(const ResearchConfigSO* config, int k);
DifficultyUnlockState DestinationButtonState(const Research::ResearchProgressData& d, int k, const ResearchConfigSO* config,
                                             const CanAfford& canAfford);

// The next level's price of an upgrade; none when every level is bought (an empty list
// counts as fully bought).
std::optional<std::int32_t> NextUpgradeCost(const Research::ResearchProgressData& d, const ResearchConfigSO& config,
                                            const ResearchUpgrade& u);
// Affordable next levels among an area's upgrades.
int CountAffordableInArea(const Research::ResearchProgressData& d, const ResearchConfigSO& config, ResearchView area,
                          const CanAfford& canAfford);
// The first locked room in opening order, if its price is affordable.
bool CanAffordNextRoomUnlock(const Research::ResearchProgressData& d, const ResearchConfigSO& config, const CanAfford& canAfford);
bool CanAffordNextDifficultyUnlock(const Research::ResearchProgressData& d, const ResearchConfigSO& config,
                                   const CanAfford& canAfford);
// Everything buyable now: upgrades of the open areas, plus the next room, plus the next
// destination.
int CountAffordableResearch(const Research::ResearchProgressData& d, const ResearchConfigSO& config, const CanAfford& canAfford);

// Levels bought and levels on sale over an area's upgrades, and that as "{0}/{1}".
struct AreaProgress {
    int bought = 0;
    int total = 0;
};
AreaProgress AreaCounter(const Research::ResearchProgressData& d, const ResearchConfigSO& config, ResearchView area);
std::string CounterText(int current, int total);

// "DifficultyIndex": the destinations reached, which the lobby also reads as the preset index.
constexpr const char* DifficultyIndexKey = "DifficultyIndex";

} // namespace Orvane::Progression
