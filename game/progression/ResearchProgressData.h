#pragma once
// One player's research: the seven ship rooms opened, the destinations reached and the level
// bought of each of the 56 upgrades. A plain value of 65 slots of 32 bits, in this order:
// slot 0 (reserved, sent as 0 and never read), the room flags from Kitchen to Engines,
// difficultyUnlockedCount, then the upgrade counts in the research screen's order. The
// networked copy is these 65 words; the saved copy is a JSON object with one member per field.
// All zeros is a new player's state.
#include "engine/net/NetworkWords.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <tuple>

// The upgrades in record order, with the code default of each cost list (0: empty list).
// `X(name, cost)` names the count `namePurchased` and the cost list `nameCosts`.
#define ORVANE_RESEARCH_UPGRADES(X)                                                                                   \
    X(shipWideHealth, 50) X(shipWideTaskTime, 50) X(shipWideUrgentTaskTime, 50) X(shipWideFlameRetardant, 25)       \
    X(shipWideReinforcedHull, 25) X(shipWideSirens, 1) X(cockpitFireExtinguishers, 3) X(cockpitWeldingTorches, 3)   \
    X(cockpitMedSprays, 3) X(cockpitPlants, 9) X(cockpitPropagandaPoster, 1) X(cockpitShipStatus, 1)                \
    X(kitchenFoodOMatics, 3) X(kitchenExtraFoodSupplies, 4) X(kitchenFoodQuality, 5) X(kitchenStockedFridge, 3)     \
    X(kitchenFireExtinguishers, 3) X(kitchenPropagandaPoster, 2) X(kitchenPlants, 6) X(medicalRezBay, 1)            \
    X(medicalMedSpray, 3) X(medicalMedSprayFabricator, 1) X(medicalReflexHammer, 2)                                 \
    X(medicalReflexHammerFabricator, 1) X(medicalPillsHealSickness, 1) X(medicalPillCabinet, 1)                     \
    X(medicalPropagandaPoster, 1) X(cargoHelmets, 1) X(cargoFireExtinguisher, 3) X(cargoWelder, 3)                  \
    X(cargoHelmetFabricator, 0) X(cargoWelderFabricator, 0) X(cargoFireExtinguisherFabricator, 0)                   \
    X(cargoPropagandaPoster, 1) X(quartersBasketball, 2) X(quartersBasketballFabricator, 0) X(quartersPlants, 0)    \
    X(quartersBedStall, 0) X(quartersBathroomStall, 0) X(quartersPropagandaPoster, 1) X(quartersFez, 0)             \
    X(botanyBananasSpawnAfterTaskCompletion, 0) X(botanyPlants, 0) X(botanyBugSpray, 0)                             \
    X(botanyHiddenBananasUpgrade, 0) X(botanyPropagandaPoster, 1) X(mechanicalScrewdrivers, 0)                      \
    X(mechanicalToolbelts, 0) X(mechanicalToolbeltFabricator, 0) X(mechanicalScrewdriverFabricator, 0)              \
    X(mechanicalShipStatus, 0) X(mechanicalReinforcedWiring, 0) X(mechanicalPropagandaPoster, 1)                    \
    X(enginesTransportTube, 0) X(engineSpeed, 5) X(enginesPropagandaPoster, 1)

// The rooms in the order research opens them. `X(name)` names the flag `nameUnlocked`.
#define ORVANE_RESEARCH_ROOMS(X) X(kitchen) X(medical) X(cargo) X(quarters) X(botany) X(mechanical) X(engines)

namespace Orvane::Research {

// The record's first slot: sent as 0, whatever arrives is ignored.
struct ReservedSlot {
    friend bool operator==(ReservedSlot, ReservedSlot) { return true; }
};

struct ResearchProgressData {
    static constexpr int RoomCount = 7;
    static constexpr int UpgradeCount = 56;
    static constexpr int DestinationCount = 5;

    ReservedSlot reserved;
#define ORVANE_RESEARCH_ROOM_FIELD(name) bool name##Unlocked = false;
    ORVANE_RESEARCH_ROOMS(ORVANE_RESEARCH_ROOM_FIELD)
#undef ORVANE_RESEARCH_ROOM_FIELD
    // Destinations reached, 0..5; destination k (1 Mars … 5 DeepSpace) is open from k on.
    std::uint8_t difficultyUnlockedCount = 0;
#define ORVANE_RESEARCH_COUNT_FIELD(name, cost) std::uint8_t name##Purchased = 0;
    ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_COUNT_FIELD)
#undef ORVANE_RESEARCH_COUNT_FIELD

    // Ship rooms in play: 1 plus one per opened room, so 1..8.
    int GetRoomsUnlocked() const;
    int GetHostRoomsUnlocked() const { return GetRoomsUnlocked(); }

    struct RoomField {
        const char* name;
        bool ResearchProgressData::*member;
    };
    struct UpgradeField {
        const char* name;
        std::uint8_t ResearchProgressData::*member;
    };
    // In record order.
    static const std::array<RoomField, RoomCount>& Rooms();
    static const std::array<UpgradeField, UpgradeCount>& Upgrades();

    // The saved object: flags as true/false, counts as numbers, in record order.
    nlohmann::ordered_json ToJson() const;
    // Members that are missing or of the wrong kind read as 0; a count is held at 0..255 and
    // difficultyUnlockedCount at 0..5. A record saved before rooms had their own flags holds the
    // number of rooms opened as `roomsUnlockedPurchased`: that many rooms, in opening order, come
    // back open (at most the seven there are).
    static ResearchProgressData FromJson(const nlohmann::json& o);

    static constexpr auto NetworkFields() {
#define ORVANE_RESEARCH_ROOM_PTR(name) , &ResearchProgressData::name##Unlocked
#define ORVANE_RESEARCH_COUNT_PTR(name, cost) , &ResearchProgressData::name##Purchased
        return std::tuple{&ResearchProgressData::reserved ORVANE_RESEARCH_ROOMS(ORVANE_RESEARCH_ROOM_PTR),
                          &ResearchProgressData::difficultyUnlockedCount
                              ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_COUNT_PTR)};
#undef ORVANE_RESEARCH_ROOM_PTR
#undef ORVANE_RESEARCH_COUNT_PTR
    }
    friend bool operator==(const ResearchProgressData&, const ResearchProgressData&) = default;
};

} // namespace Orvane::Research

namespace engine::net {
template <>
struct NetworkWords<Orvane::Research::ReservedSlot> {
    static constexpr int Words = 1;
    static void Write(std::uint32_t* w, const Orvane::Research::ReservedSlot&) { w[0] = 0; }
    static void Read(const std::uint32_t*, Orvane::Research::ReservedSlot&) {}
};
} // namespace engine::net
