#include "game/stations/consoles/ConsoleRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/ButtonStations.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"

namespace Orvane::Interactable {

void RegisterConsoleTypes() {
    engine::RegisterAsset<::EmergencyStopTaskSO>();
    engine::RegisterAsset<::HoldButtonTaskSO>();
    engine::RegisterAsset<::AlignImageSignalTaskSO>();
    engine::RegisterAsset<::RadioSignalTaskSO>();
    engine::RegisterComponent<EmergencyStopTaskComponent>();
    engine::RegisterComponent<HoldButtonTaskComponent>();
    engine::RegisterComponent<WorldButton>();
    engine::RegisterComponent<AlignImageTaskComponent>();
    engine::RegisterComponent<RadioSignalTaskComponent>();
}

} // namespace Orvane::Interactable
