/*
 * Expands the shared upgrade and room lists into cost tables and reflected fields, so one list
 * entry drives both. The tables hold pointers to members instead of costs, so one static table
 * serves every config; a caller applies an entry to the config it reads.
 */
#include "game/progression/ResearchConfigSO.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Progression {

const std::array<ResearchConfigSO::CostList, Research::ResearchProgressData::UpgradeCount>&
ResearchConfigSO::UpgradeCosts() {
// An upgrade X becomes &ResearchConfigSO::XCosts, and the cost argument is ignored. Positions
// follow the list order. More entries than UpgradeCount fail to compile, while fewer would leave
// null pointers at the end.
#define ORVANE_RESEARCH_COST_ENTRY(name, cost) &ResearchConfigSO::name##Costs,
    static const std::array<CostList, Research::ResearchProgressData::UpgradeCount> lists{
        {ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_COST_ENTRY)}};
#undef ORVANE_RESEARCH_COST_ENTRY
    return lists;
}

const std::array<ResearchConfigSO::CostList, Research::ResearchProgressData::RoomCount>&
ResearchConfigSO::RoomUnlockCosts() {
// The same scheme for rooms: X becomes &ResearchConfigSO::XUnlockCosts, in room list order.
#define ORVANE_RESEARCH_UNLOCK_ENTRY(name) &ResearchConfigSO::name##UnlockCosts,
    static const std::array<CostList, Research::ResearchProgressData::RoomCount> lists{
        {ORVANE_RESEARCH_ROOMS(ORVANE_RESEARCH_UNLOCK_ENTRY)}};
#undef ORVANE_RESEARCH_UNLOCK_ENTRY
    return lists;
}

void ResearchConfigSO::Reflect(engine::FieldVisitor& v) {
    v("roomXpMultipliers", roomXpMultipliers);
    v("playerCountXpMultipliers", playerCountXpMultipliers);
    v("shipHealthBuffs", shipHealthBuffs);
    v("engineSpeedBuffs", engineSpeedBuffs);
    v("taskTimeBuffs", taskTimeBuffs);
    v("urgentTaskTimeBuffs", urgentTaskTimeBuffs);
    v("flameResistanceBuffs", flameResistanceBuffs);
    v("hullResistanceBuffs", hullResistanceBuffs);
    v("looseScrewsResistanceBuffs", looseScrewsResistanceBuffs);
    v("bugResistanceBuffs", bugResistanceBuffs);
    v("kitchenFoodQualityBuffs", kitchenFoodQualityBuffs);
    v("difficultyCosts", difficultyCosts);
// The field key is built from the list name, so room X is stored as "XUnlockCosts"; renaming a
// list entry also changes the key.
#define ORVANE_RESEARCH_UNLOCK_FIELD(name) v(#name "UnlockCosts", name##UnlockCosts);
    ORVANE_RESEARCH_ROOMS(ORVANE_RESEARCH_UNLOCK_FIELD)
#undef ORVANE_RESEARCH_UNLOCK_FIELD
#define ORVANE_RESEARCH_COST_FIELD(name, cost) v(#name "Costs", name##Costs);
    ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_COST_FIELD)
#undef ORVANE_RESEARCH_COST_FIELD
}

} // namespace Orvane::Progression
