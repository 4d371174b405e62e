/*
 * Makes the hazard components and assets known to the engine's type registry, in one call meant to
 * come before anything that looks these types up there.
 */
#include "game/stations/hazards/HazardRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/hazards/ClearIndividualItemTaskComponent.h"
#include "game/stations/hazards/ClearItemsTaskComponent.h"
#include "game/stations/hazards/FireComponent.h"
#include "game/stations/hazards/FireExtinguisher.h"
#include "game/stations/hazards/MedicalCheckComponent.h"
#include "game/stations/hazards/PatchHullRepairComponent.h"
#include "game/stations/hazards/PlayerSlipComponent.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterHazardTypes() {
    // The flag is shared by all callers, so repeated or concurrent calls register each type once;
    // a concurrent caller returns only after the running registration has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        // A new hazard type needs its own line here, with RegisterComponent for behaviours and
        // RegisterAsset for the task configs, or this function leaves it unregistered.
        engine::RegisterComponent<ClearIndividualItemTaskComponent>();
        engine::RegisterAsset<ClearIndividualItemTaskSO>();
        engine::RegisterComponent<ClearItemsItemComponent>();
        engine::RegisterComponent<ClearItemsTaskComponent>();
        engine::RegisterAsset<ClearItemsTaskSO>();
        engine::RegisterComponent<FireComponent>();
        engine::RegisterAsset<FireSO>();
        engine::RegisterComponent<FireExtinguisherComponent>();
        engine::RegisterComponent<FireExtinguisherFoamComponent>();
        engine::RegisterComponent<FireExtinguisherFoamTriggerComponent>();
        engine::RegisterComponent<MedicalCheckComponent>();
        engine::RegisterComponent<MedicalSyringeComponent>();
        engine::RegisterAsset<::MedicalCheckTaskSO>();
        engine::RegisterComponent<::PatchHullTemplate>();
        engine::RegisterComponent<PatchHullRepairComponent>();
        engine::RegisterAsset<PatchHullRepairSO>();
        engine::RegisterComponent<PlayerSlipComponent>();
    });
}

} // namespace Orvane::Interactable
