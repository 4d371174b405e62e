/*
 * Makes the galley's configuration assets and components known to the engine's type registry in a
 * single call, assets first and components after them.
 */
#include "game/stations/galley/GalleyRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/galley/ChoppingBlockComponent.h"
#include "game/stations/galley/CookingStation.h"
#include "game/stations/galley/HeatStations.h"
#include "game/stations/galley/PlatingStationTaskComponent.h"
#include "game/stations/galley/Recipes.h"
#include "game/stations/galley/ShootHoops.h"

namespace Orvane::Interactable {

void RegisterGalleyTypes() {
    // The leading :: is there because the configuration types live at global scope, while the
    // stations sit in this namespace.
    engine::RegisterAsset<::CookingIngredientSO>();
    engine::RegisterAsset<::ChoppingBlockTaskSO>();
    engine::RegisterAsset<::BoilingPotTaskSO>();
    engine::RegisterAsset<::FryingPanTaskSO>();
    engine::RegisterAsset<::CookingTaskSO>();
    engine::RegisterAsset<::PlatingStationTaskSO>();
    engine::RegisterAsset<::ShootHoopsTaskSO>();
    engine::RegisterComponent<Orvane::Pickupable::IngredientPickupable>();
    engine::RegisterComponent<ChoppingBlockComponent>();
    // HeatCookingStation, the base of the pot and the pan, has pure virtual methods and cannot be
    // instantiated, so just the two concrete stations are registered.
    engine::RegisterComponent<BoilingPotTaskComponent>();
    engine::RegisterComponent<FryingPanTaskComponent>();
    engine::RegisterComponent<CookingTaskComponent>();
    engine::RegisterComponent<RecipeBookTaskComponent>();
    engine::RegisterComponent<PlatingStationTaskComponent>();
    engine::RegisterComponent<ShootHoopsTaskComponent>();
    engine::RegisterComponent<ShootHoopsHoopTrigger>();
    engine::RegisterComponent<ShootHoopsTopHoopTrigger>();
    engine::RegisterComponent<ShootHoopsBackboardPhysicsEffect>();
}

} // namespace Orvane::Interactable
