/*
 * Registers the galley's asset and component types with the engine's type registry, some under an
 * explicit name and the others under the registry's default. CookingStationInteractable and
 * HeatCookingStation are absent because they act as bases; the concrete stations are listed
 * instead.
 */
#include "game/stations/galley/GalleyRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/galley/ChoppingBlockComponent.h"
#include "game/stations/galley/CookingStation.h"
#include "game/stations/galley/HeatStations.h"
#include "game/stations/galley/PlatingStationTaskComponent.h"
#include "game/stations/galley/Recipes.h"
#include "game/stations/galley/ShootHoops.h"

namespace Orvane::Stations {

void RegisterGalleyTypes() {
    // The leading colons are needed because this asset type is declared outside any namespace.
    engine::RegisterAsset<::CookingIngredientSO>();
    engine::RegisterAsset<ChoppingBlockTaskSO>("ChoppingBlockTaskSO");
    engine::RegisterAsset<BoilingPotTaskSO>("BoilingPotTaskSO");
    engine::RegisterAsset<FryingPanTaskSO>("FryingPanTaskSO");
    engine::RegisterAsset<::CookingTaskSO>();
    engine::RegisterAsset<PlatingStationTaskSO>("PlatingStationTaskSO");
    engine::RegisterAsset<ShootHoopsTaskSO>("ShootHoopsTaskSO");
    // The registered name places the type in Orvane::Pickupable, while the class is declared in
    // Orvane::Stations. Treat the string as an identifier of its own, not as a copy of the C++
    // name.
    engine::RegisterComponent<IngredientPickupable>("Orvane::Pickupable::IngredientPickupable");
    engine::RegisterComponent<Orvane::Interactable::ChoppingBlockComponent>();
    engine::RegisterComponent<Orvane::Interactable::BoilingPotTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::FryingPanTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::CookingTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::RecipeBookTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::PlatingStationTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::ShootHoopsTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::ShootHoopsHoopTrigger>();
    engine::RegisterComponent<Orvane::Interactable::ShootHoopsTopHoopTrigger>();
    engine::RegisterComponent<Orvane::Interactable::ShootHoopsBackboardPhysicsEffect>();
}

} // namespace Orvane::Stations
