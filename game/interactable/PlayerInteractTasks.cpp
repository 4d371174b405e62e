/*
 * Caps how many players a reach-others task asks for by the crew size, and settles an expired
 * static-shock timer by scanning the registered players until one fails it.
 */
#include "game/interactable/PlayerInteractTasks.h"

#include "engine/core/FieldCodecs.h"
#include "game/mission/ItemDefinitions.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"

#include <algorithm>

std::int32_t PlayerInteractTaskSO::RequiredPlayers(std::int32_t activePlayers) const {
    // With 6 required and 4 active, min(6, 3) gives 3; with 0 active, -1 is raised to 0.
    return std::max(0, std::min(RequiredProgressPerTask, activePlayers - 1));
}

void PlayerInteractTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("RequiredTool", RequiredTool);
    v("RequiredInteractionType", RequiredInteractionType);
}

bool StaticShockTimerTaskSO::TimerExpiredSuccessStatus() const {
    auto* registry = Orvane::Managers::PlayerRegistryManager::Instance();
    PlayerSystem* players = PlayerSystem::Instance();
    // With no registry or player system there is nobody to fail the timer, so it succeeds.
    if (!registry || !players) return true;
    for (const auto& data : registry->Players) {
        if (!data.IsAlive() || !data->IsValid()) continue;
        ::Player::PlayerController* avatar = players->GetPlayer(data->Player());
        // An entry without an avatar can't fail the timer.
        if (!avatar) continue;
        const bool onFloor = avatar->groundedMovementState.IsGrounded() && !avatar->IsCrawling();
        if (onFloor || avatar->IsInteracting() || avatar->IsWallSliding()) return false;
    }
    return true;
}
