#pragma once
// What the session flow reads of the player's saved progress before the progression
// system exists in this program: a persistent singleton holding the name, level,
// experience, research balance and research levels, and the research record as it travels
// over the network (65 words; the levels the game manager reads are named).
#include "engine/core/Reflect.h"
#include "game/utilities/Singleton.h"

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

namespace Orvane {

struct ResearchProgressData {
    // Positions of the levels read for the mission's buffs.
    enum Field : size_t {
        shipWideHealthPurchased = 0,
        shipWideTaskTimePurchased,
        shipWideUrgentTaskTimePurchased,
        shipWideFlameRetardantPurchased,
        shipWideReinforcedHullPurchased,
        kitchenFoodQualityPurchased,
        botanyBugSprayPurchased,
        mechanicalReinforcedWiringPurchased,
        engineSpeedPurchased,
        roomsUnlockedPurchased,
    };
    std::array<std::int32_t, 65> fields{};

    std::int32_t Get(Field f) const { return fields[f]; }
    void Set(Field f, std::int32_t value) { fields[f] = value; }
    // The number of open ship rooms; at least 1.
    int GetRoomsUnlocked() const { return 1 + (fields[roomsUnlockedPurchased] > 0 ? fields[roomsUnlockedPurchased] : 0); }

    static constexpr auto NetworkFields() { return std::tuple{&ResearchProgressData::fields}; }
    friend bool operator==(const ResearchProgressData&, const ResearchProgressData&) = default;
};

class PlayerProgressSystem : public Utils::Singleton<PlayerProgressSystem> {
    ENGINE_COMPONENT(PlayerProgressSystem)

public:
    std::string savedName;
    int savedLevel = 1;
    int savedXP = 0;
    int researchBalance = 0;
    ResearchProgressData research;

    bool IsPersistentSingleton() const override { return true; }

    // The saved name; else the preference "nickname"; else "Player".
    std::string GetPlayername() const;
    int GetPlayerLevel() const { return savedLevel; }
    int GetPlayerXP() const { return savedXP; }
    int GetPlayerResearch() const { return researchBalance; }
    ResearchProgressData GetResearchProgress() const { return research; }

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane
