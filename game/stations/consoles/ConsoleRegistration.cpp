/*
 * Makes the console stations' types known to the engine's type registry in a single call, the task
 * configuration assets first and the components after them. It keeps no state of its own.
 */
#include "game/stations/consoles/ConsoleRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/ButtonStations.h"
#include "game/stations/consoles/FluidBalanceTaskComponent.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"

namespace Orvane::Interactable {

void RegisterConsoleTypes() {
    // The leading :: is there because the configuration classes live in the global namespace,
    // while the components below are found in this one.
    engine::RegisterAsset<::EmergencyStopTaskSO>();
    engine::RegisterAsset<::HoldButtonTaskSO>();
    engine::RegisterAsset<::AlignImageSignalTaskSO>();
    engine::RegisterAsset<::RadioSignalTaskSO>();
    engine::RegisterAsset<::ThrustersTaskSO>();
    engine::RegisterAsset<::OxygenSaturationTaskSO>();
    engine::RegisterAsset<::FluidBalanceTaskSO>();
    engine::RegisterComponent<EmergencyStopTaskComponent>();
    engine::RegisterComponent<HoldButtonTaskComponent>();
    engine::RegisterComponent<WorldButton>();
    engine::RegisterComponent<AlignImageTaskComponent>();
    engine::RegisterComponent<RadioSignalTaskComponent>();
    engine::RegisterComponent<ThrustersTaskComponent>();
    engine::RegisterComponent<OxygenSaturationTaskComponent>();
    engine::RegisterComponent<FluidBalanceTaskComponent>();
    // The fluid puzzle takes three component types: its valves and vat renderers are separate
    // components beside the task, so each needs its own entry.
    engine::RegisterComponent<FluidSwitchComponent>();
    engine::RegisterComponent<FluidVatRenderer>();
}

} // namespace Orvane::Interactable
