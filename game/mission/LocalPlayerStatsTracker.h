#pragma once
// The local player's own counts for one mission, fed by the notifications of its avatar
// (tasks, items, revives, blame, tool hits) and by its vitals (downs). A scene singleton
// that may be absent: whoever counts does nothing without it. Maps are keyed by the asset,
// whose lifetime is the content's; an entry appears with its first count.
#include "engine/core/Ref.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <map>

class BaseTaskSO;
class ConsumableSO;
class PickupableSO;

namespace Orvane::Mission {

class LocalPlayerStatsTracker : public Utils::Singleton<LocalPlayerStatsTracker> {
    ENGINE_COMPONENT(LocalPlayerStatsTracker)
public:
    bool IsPersistentSingleton() const override { return false; }

    std::uint32_t TimesRevivedAlly = 0;
    std::uint32_t TimesKilledAlly = 0;
    std::int32_t TimesAssignedAnyMissionTask = 0;
    std::int32_t TimesCompletedAnyMissionTask = 0;
    float ExtraSecondsAcrossAllMissionTasks = 0;
    std::map<const BaseTaskSO*, std::uint32_t> TimesAssignedSpecificTaskSo;
    std::map<const BaseTaskSO*, std::uint32_t> TimesCompletedSpecificTaskSo;
    std::map<const BaseTaskSO*, float> ExtraSecondsOnSpecificTaskSo;
    std::map<const ConsumableSO*, std::uint32_t> TimesUsedSpecificConsumable;
    std::map<const PickupableSO*, std::uint32_t> TimesGrabbedSpecificPickupable;
    std::map<const PickupableSO*, std::uint32_t> TimesDroppedSpecificPickupable;
    std::map<const PickupableSO*, std::uint32_t> TimesHitAllyWithSpecificTool;
    std::map<const PickupableSO*, std::uint32_t> TimesHitAllyWithSpecificToolForNoReason;
    std::map<const PickupableSO*, std::uint32_t> TimesHitBySpecificTool;
    // Raised by 1 on each down of the local avatar.
    std::int32_t TimesDowned = 0;
    // The local avatar was downed for standing at the landing of a won mission.
    bool DiedBecauseNotSeated = false;
};

} // namespace Orvane::Mission
