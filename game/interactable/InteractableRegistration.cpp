#include "game/interactable/InteractableRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/interactable/BrokenStationTaskComponent.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableHelpers.h"
#include "game/interactable/InteractableWheel.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/interactable/InteractablePenaltyController.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/interactable/FabricatorComponent.h"
#include "game/interactable/InteractableSideEffectSpawner.h"
#include "game/interactable/PlayerInteractTasks.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/interactable/pickupable/TaskItems.h"
#include "game/interactable/pickupable/UsableItems.h"
#include "game/interactable/InteractablePickupableHolder.h"
#include "game/interactable/PlayerInteractTaskComponent.h"
#include "game/interactable/PlayerInteractableInitializer.h"
#include "game/interactable/SimpleStations.h"
#include "game/interactable/WorldSystem.h"
#include "game/interactable/TaskHighlighting.h"
#include "game/interactable/TaskZones.h"
#include "game/interactable/TimerTaskComponent.h"
#include "game/interactable/pickupable/Consumable.h"
#include "game/interactable/pickupable/Wearable.h"

#include <mutex>

namespace Orvane::Interactable {

void RegisterInteractableTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<PlayerTargetableController>();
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
        engine::RegisterComponent<::WorldPenaltyController>();
        engine::RegisterComponent<::WorldSystem>();
        engine::RegisterComponent<BrokenStationTaskComponent>("BrokenStationTaskComponent");
        engine::RegisterComponent<PlayerInteractController>("Orvane::PlayerInteractController");
        engine::RegisterComponent<Orvane::Pickupable::Pickupable>();
        engine::RegisterComponent<UsablePickupable>("Orvane::Pickupable::UsablePickupable");
        engine::RegisterComponent<PickupableTagController>("Orvane::Pickupable::PickupableTagController");
        engine::RegisterComponent<PickupableTransmuter>("Orvane::Pickupable::PickupableTransmuter");
        engine::RegisterComponent<BananaPickupable>("Orvane::Pickupable::BananaPickupable");
        engine::RegisterComponent<PlayerInteractPickupable>("Orvane::Pickupable::PlayerInteractPickupable");
        engine::RegisterComponent<ReflexHammerComponent>("Orvane::Pickupable::ReflexHammerComponent");
        engine::RegisterComponent<BaseConduitPlugPickupable>("Orvane::Pickupable::BaseConduitPlugPickupable");
        engine::RegisterComponent<ConnectConduitPlugPickupable>("Orvane::Pickupable::ConnectConduitPlugPickupable");
        engine::RegisterComponent<MatchConduitsPlugPickupable>("Orvane::Pickupable::MatchConduitsPlugPickupable");
        engine::RegisterComponent<PackagePickupable>("Orvane::Pickupable::PackagePickupable");
        engine::RegisterComponent<ReplaceItemPickupable>("Orvane::Pickupable::ReplaceItemPickupable");
        engine::RegisterComponent<WateringHoseNozzlePickupable>("Orvane::Pickupable::WateringHoseNozzlePickupable");
        engine::RegisterComponent<InteractablePickupableHolder>();
        engine::RegisterComponent<PlayerInteractTaskComponent>();
        engine::RegisterComponent<OfflinePlayerInteractTaskComponent>();
        engine::RegisterComponent<PlayerInteractableInitializer>("Orvane::PlayerInteractableInitializer");
        engine::RegisterComponent<PickupableThrowHitComponent>("Orvane::Pickupable::PickupableThrowHitComponent");
        engine::RegisterComponent<InteractableInputSelection>();
        engine::RegisterComponent<InteractableButtonComponent>();
        engine::RegisterComponent<InteractableJoystickComponent>();
        engine::RegisterComponent<InteractableKnobComponent>();
        engine::RegisterComponent<InteractableSliderComponent>();
        engine::RegisterComponent<InteractableJoystickSfxPlayer>();
        engine::RegisterComponent<InteractableWheelComponent>();
        engine::RegisterComponent<InteractableLineTraceComponent>();
        engine::RegisterComponent<LocalRotationSfxPlayer>();
        engine::RegisterComponent<Helpers::ImageColorSetter>();
        engine::RegisterComponent<Helpers::TextColorSetter>();
        engine::RegisterComponent<Helpers::PositionSetter>();
        engine::RegisterComponent<Helpers::RotationSetter>();
        engine::RegisterComponent<Helpers::TextStringAdd>();
        engine::RegisterComponent<TimerTaskComponent>();
        engine::RegisterComponent<TaskStageResult>();
        engine::RegisterComponent<TaskHighlighter>();
        engine::RegisterAsset<BaseTaskProblemSO>("BaseTaskProblemSO");
        engine::RegisterAsset<ValueGainTaskProblemSO>("ValueGainTaskProblemSO");
        engine::RegisterAsset<ValueLossTaskProblemSO>("ValueLossTaskProblemSO");
    });
}

} // namespace Orvane::Interactable
