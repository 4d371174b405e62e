/*
 * Makes the console stations' asset and component types known to the engine's type registry, task
 * configurations first and the components that run or draw them after. It is a flat run of
 * registrations with no state or branches of its own, so a new console type needs its header
 * included here and a line of its own.
 */
#include "game/stations/consoles/ConsoleRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/ButtonStations.h"
#include "game/stations/consoles/FluidBalanceTaskComponent.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"

namespace Orvane::Stations {

void RegisterConsoleTypes() {
    engine::RegisterAsset<EmergencyStopTaskSO>("EmergencyStopTaskSO");
    engine::RegisterAsset<HoldButtonTaskSO>("HoldButtonTaskSO");
    // The leading :: takes this type from the global namespace. It is the one asset here
    // registered without an explicit name string.
    engine::RegisterAsset<::AlignImageSignalTaskSO>();
    engine::RegisterAsset<RadioSignalTaskSO>("RadioSignalTaskSO");
    engine::RegisterAsset<ThrustersTaskSO>("ThrustersTaskSO");
    engine::RegisterAsset<OxygenSaturationTaskSO>("OxygenSaturationTaskSO");
    engine::RegisterAsset<FluidBalanceTaskSO>("FluidBalanceTaskSO");
    engine::RegisterComponent<Orvane::Interactable::EmergencyStopTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::HoldButtonTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::WorldButton>();
    engine::RegisterComponent<Orvane::Interactable::AlignImageTaskComponent>();
    // This and the next two components are named from inside Stations but registered under an
    // Interactable name. The string does not follow the C++ type, so moving or renaming the class
    // leaves the registered name as it is.
    engine::RegisterComponent<RadioSignalTaskComponent>("Orvane::Interactable::RadioSignalTaskComponent");
    engine::RegisterComponent<ThrustersTaskComponent>("Orvane::Interactable::ThrustersTaskComponent");
    engine::RegisterComponent<OxygenSaturationTaskComponent>("Orvane::Interactable::OxygenSaturationTaskComponent");
    engine::RegisterComponent<Orvane::Interactable::FluidBalanceTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::FluidSwitchComponent>();
    engine::RegisterComponent<Orvane::Interactable::FluidVatRenderer>();
}

} // namespace Orvane::Stations
