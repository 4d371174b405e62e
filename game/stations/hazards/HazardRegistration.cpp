/*
 * Makes the hazards' component and task asset types known to the engine's type registry.
 * RegisterHazardTypes does this in a single pass, and a once flag keeps the pass from being
 * repeated. Some types are registered with an explicit name and the others with none. A new hazard
 * type needs its own line here and its header included above.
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

namespace Orvane::Stations {

void RegisterHazardTypes() {
    // The flag is static, so all calls share it: the first runs the lambda, later ones skip it,
    // and a call on another thread meanwhile waits until it has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<Orvane::Interactable::ClearIndividualItemTaskComponent>();
        engine::RegisterAsset<Orvane::Interactable::ClearIndividualItemTaskSO>();
        // The string sets the registered name, which differs from the way the code names the class
        // here. Renaming or moving the class does not change it.
        engine::RegisterComponent<ClearItemsItemComponent>("Orvane::Interactable::ClearItemsItemComponent");
        engine::RegisterComponent<ClearItemsTaskComponent>("Orvane::Interactable::ClearItemsTaskComponent");
        engine::RegisterAsset<ClearItemsTaskSO>("Orvane::Interactable::ClearItemsTaskSO");
        engine::RegisterComponent<Orvane::Interactable::FireComponent>();
        engine::RegisterAsset<Orvane::Interactable::FireSO>();
        engine::RegisterComponent<FireExtinguisherComponent>("Orvane::Interactable::FireExtinguisherComponent");
        engine::RegisterComponent<FireExtinguisherFoamComponent>("Orvane::Interactable::FireExtinguisherFoamComponent");
        engine::RegisterComponent<FireExtinguisherFoamTriggerComponent>("Orvane::Interactable::FireExtinguisherFoamTriggerComponent");
        engine::RegisterComponent<Orvane::Interactable::MedicalCheckComponent>();
        engine::RegisterComponent<Orvane::Interactable::MedicalSyringeComponent>();
        engine::RegisterAsset<::MedicalCheckTaskSO>();
        engine::RegisterComponent<::PatchHullTemplate>();
        engine::RegisterComponent<Orvane::Interactable::PatchHullRepairComponent>();
        engine::RegisterAsset<Orvane::Interactable::PatchHullRepairSO>();
        engine::RegisterComponent<Orvane::Interactable::PlayerSlipComponent>();
    });
}

} // namespace Orvane::Stations
