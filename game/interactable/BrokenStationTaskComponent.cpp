/*
 * Each tick the state authority compares two facts, whether the controller holds the penalty and
 * whether a repair is active, and acts only when they disagree. No flag is kept here: the
 * controller's own record is the memory, so a new authority carries on from it.
 */
#include "game/interactable/BrokenStationTaskComponent.h"

#include "engine/core/FieldCodecs.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"

namespace Orvane::Interactable {

bool BrokenStationTaskComponent::anyRepairActive() const {
    // A destroyed station is skipped, so it cannot keep the penalty in place.
    for (const auto& station : RepairInteractables)
        if (station.IsAlive() && station->IsActiveTask()) return true;
    return false;
}

void BrokenStationTaskComponent::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    auto* controller = PenaltyController.Get();
    BaseTaskSideEffectSO* penalty = sideEffectType.Get();
    if (!controller || !penalty) return;
    if (controller->HasPenalty(penalty)) {
        if (!anyRepairActive()) controller->RemoveTaskPenalty(penalty);
    } else if (anyRepairActive()) {
        controller->AddTaskPenalty(penalty);
    }
}

void BrokenStationTaskComponent::Reflect(engine::FieldVisitor& v) {
    v("RepairTask", RepairTask);
    v("RepairInteractables", RepairInteractables);
    v("PenaltyController", PenaltyController);
    v("sideEffectType", sideEffectType);
}

} // namespace Orvane::Interactable
