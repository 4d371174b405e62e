/*
 * Makes the watering station's types known to the engine's type registry: the task's configuration
 * is registered as an asset, while the plant, tank, station and hose are registered as components.
 */
#include "game/stations/botany/BotanyRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/botany/WaterPlants.h"
#include "game/stations/botany/WateringHoseComponent.h"

namespace Orvane::Stations {

void RegisterBotanyTypes() {
    engine::RegisterAsset<Orvane::Interactable::WaterPlantsTaskSO>();
    engine::RegisterComponent<Orvane::Interactable::WaterablePlantComponent>();
    engine::RegisterComponent<Orvane::Interactable::WaterTankComponent>();
    engine::RegisterComponent<Orvane::Interactable::WaterPlantsTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::WateringHoseComponent>();
}

} // namespace Orvane::Stations
