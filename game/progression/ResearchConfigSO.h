#pragma once
// The prices of research and the buffs it buys, as authored content. Buff lists are read at
// the purchase count minus 1 (a count of 0 buys nothing); for an upgrade, cost entry n is the
// price of level n + 1 and the list's length is the number of levels on sale; a room's price
// is entry 0 of its unlock list; difficultyCosts entry k - 1 prices destination k. The code
// gives the defaults an asset starts from.
#include "engine/assets/Asset.h"
#include "game/progression/ResearchProgressData.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Orvane::Progression {

class ResearchConfigSO : public engine::Asset {
    ENGINE_ASSET(ResearchConfigSO)

public:
    std::vector<float> roomXpMultipliers, playerCountXpMultipliers, shipHealthBuffs, engineSpeedBuffs, taskTimeBuffs,
        urgentTaskTimeBuffs, flameResistanceBuffs, hullResistanceBuffs, looseScrewsResistanceBuffs, bugResistanceBuffs,
        kitchenFoodQualityBuffs;

    std::vector<std::int32_t> difficultyCosts;
#define ORVANE_RESEARCH_UNLOCK_COSTS(name) std::vector<std::int32_t> name##UnlockCosts;
    ORVANE_RESEARCH_ROOMS(ORVANE_RESEARCH_UNLOCK_COSTS)
#undef ORVANE_RESEARCH_UNLOCK_COSTS
#define ORVANE_RESEARCH_UPGRADE_COSTS(name, cost) std::vector<std::int32_t> name##Costs = DefaultCosts(cost);
    ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_UPGRADE_COSTS)
#undef ORVANE_RESEARCH_UPGRADE_COSTS

    // The cost list of each upgrade and the unlock list of each room, in record order.
    using CostList = std::vector<std::int32_t> ResearchConfigSO::*;
    static const std::array<CostList, Research::ResearchProgressData::UpgradeCount>& UpgradeCosts();
    static const std::array<CostList, Research::ResearchProgressData::RoomCount>& RoomUnlockCosts();

    void Reflect(engine::FieldVisitor& v) override;

private:
    static std::vector<std::int32_t> DefaultCosts(std::int32_t cost) {
        return cost > 0 ? std::vector<std::int32_t>{cost} : std::vector<std::int32_t>{};
    }
};

} // namespace Orvane::Progression
