#include "game/interactable/InteractableRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/interactable/BrokenStationTaskComponent.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "game/interactable/SimpleStations.h"
#include "game/interactable/WorldSystem.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterInteractableTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<PlayerTargetableController>();
        engine::RegisterComponent<SimpleSwitch>();
        engine::RegisterComponent<ActivateSwitchTask>();
        engine::RegisterComponent<InteractableToyComponent>();
        engine::RegisterComponent<InteractablePenaltyController>();
        engine::RegisterComponent<::WorldPenaltyController>();
        engine::RegisterComponent<::WorldSystem>();
        engine::RegisterComponent<::BrokenStationTaskComponent>();
        engine::RegisterComponent<Orvane::PlayerInteractController>();
        engine::RegisterComponent<Orvane::Pickupable::Pickupable>();
        engine::RegisterComponent<Orvane::Pickupable::UsablePickupable>();
        engine::RegisterComponent<Orvane::Pickupable::PickupableThrowHitComponent>();
    });
}

} // namespace Orvane::Interactable
