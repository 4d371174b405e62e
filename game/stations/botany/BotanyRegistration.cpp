/*
 * Makes the watering station's config asset and its four components known to the engine's type
 * registry; a new type of this station needs its own line here.
 */
#include "game/stations/botany/BotanyRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/botany/WaterPlants.h"
#include "game/stations/botany/WateringHoseComponent.h"

namespace Orvane::Interactable {

void RegisterBotanyTypes() {
    engine::RegisterAsset<WaterPlantsTaskSO>();
    engine::RegisterComponent<WaterablePlantComponent>();
    engine::RegisterComponent<WaterTankComponent>();
    engine::RegisterComponent<WaterPlantsTaskComponent>();
    engine::RegisterComponent<WateringHoseComponent>();
}

} // namespace Orvane::Interactable
