#include "game/interactable/InteractableRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/interactable/FabricatorComponent.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/InteractableSideEffectSpawner.h"
#include "game/interactable/PlayerInteractTasks.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "game/interactable/SimpleStations.h"
#include "game/interactable/pickupable/Consumable.h"
#include "game/interactable/pickupable/Wearable.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterInteractableTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<SimpleSwitch>();
        engine::RegisterComponent<ActivateSwitchTask>();
        engine::RegisterComponent<InteractableToyComponent>();
        engine::RegisterComponent<SimpleButton>();
        engine::RegisterComponent<Consumable>();
        engine::RegisterComponent<FabricatorComponent>();
        engine::RegisterAsset<::PlayerInteractTaskSO>();
        engine::RegisterAsset<::StaticShockTimerTaskSO>();
        engine::RegisterComponent<Wearable::Wearable>();
        engine::RegisterComponent<Wearable::PlayerWearableController>();
        engine::RegisterComponent<WearableRemoverComponent>();
        engine::RegisterComponent<RecyclerComponent>();
        engine::RegisterComponent<::InteractableSideEffectSpawner>();
        engine::RegisterComponent<SimpleIndicator>();
        engine::RegisterComponent<::ViewUIOpenInteractable>();
        engine::RegisterComponent<InteractablePenaltyController>();
        engine::RegisterComponent<Orvane::PlayerInteractController>();
        engine::RegisterComponent<Orvane::Pickupable::Pickupable>();
        engine::RegisterComponent<Orvane::Pickupable::UsablePickupable>();
        engine::RegisterComponent<Orvane::Pickupable::PickupableThrowHitComponent>();
    });
}

} // namespace Orvane::Interactable
