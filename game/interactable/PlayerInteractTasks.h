#pragma once
// Task configurations that read the players themselves rather than one station: reaching
// other players with a tool, and the static-shock timer that succeeds only if, when it runs
// out, no ape touches the floor, a station or a wall.
#include "engine/core/Ref.h"
#include "game/mission/TaskConfigs.h"

#include <cstdint>

class PickupableSO;

// The assigned player must reach RequiredProgressPerTask other players with RequiredTool in
// hand (any hands when unset), by interacting with them, hitting them with it, or either.
class PlayerInteractTaskSO : public BaseTaskSO {
    ENGINE_ASSET(PlayerInteractTaskSO)
public:
    enum class InteractionType : std::int32_t { DirectInteract = 0, HitWithPickupable = 1, Both = 2 };

    engine::Ref<PickupableSO> RequiredTool;
    InteractionType RequiredInteractionType = InteractionType::DirectInteract;

    bool CountsDirectInteract() const { return RequiredInteractionType != InteractionType::HitWithPickupable; }
    bool CountsHitWithPickupable() const { return RequiredInteractionType != InteractionType::DirectInteract; }
    // Other players to reach among `activePlayers`: never more than there are others, so a
    // small crew can still complete it (none needed when alone).
    std::int32_t RequiredPlayers(std::int32_t activePlayers) const;
    void Reflect(engine::FieldVisitor& v) override;
};

class StaticShockTimerTaskSO : public TimerTaskSO {
    ENGINE_ASSET(StaticShockTimerTaskSO)
public:
    // True when every registered ape is in the air or crawling, and none is at a station or
    // sliding down a wall.
    bool TimerExpiredSuccessStatus() const override;
};
