#include "game/stations/panels/PanelRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/panels/SystemReset.h"
#include "game/stations/panels/ToggleMatchingTaskComponent.h"

namespace Orvane::Interactable {

void RegisterPanelTypes() {
    engine::RegisterAsset<ToggleMatchingTaskSO>();
    engine::RegisterComponent<ToggleMatchingTaskComponent>();
    engine::RegisterAsset<SystemResetTaskSO>();
    engine::RegisterComponent<SystemResetSwitchComponent>();
    engine::RegisterComponent<::SystemResetTaskComponent>();
    engine::RegisterComponent<::RoomDecalSetter>();
}

} // namespace Orvane::Interactable
