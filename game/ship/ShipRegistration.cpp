#include "game/ship/ShipRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/core/CoreRegistration.h"
#include "game/managers/TaskServices.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/ModuleLinkComponent.h"
#include "game/ship/PointForceProcessor.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/ship/RoomEnvironmentReaderComponent.h"
#include "game/ship/RoomVentComponent.h"
#include "game/ship/ShipSystem.h"

#include <mutex>

namespace Orvane::Ship {

void RegisterShipTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<ShipSystem>();
        engine::RegisterComponent<Map::RoomEnvironmentProcessor>();
        engine::RegisterComponent<Map::ModuleLinkComponent>();
        engine::RegisterComponent<Map::RoomVentComponent>();
        engine::RegisterComponent<Map::PointForceProcessor>();
        engine::RegisterComponent<Map::RoomEnvironmentReaderComponent>();
        engine::RegisterComponent<Interactable::EnvironmentManager>();
        engine::RegisterComponent<::TaskSystem>();
        engine::RegisterAsset<::BaseTaskSideEffectSO>();
        engine::RegisterAsset<::ShipSideEffectSo>();
        engine::RegisterAsset<::BaseTaskSO>();
        engine::RegisterAsset<::TaskDeckSO>();
        engine::RegisterAsset<::TaskManifestSO>();
        RegisterCoreTypes();
    });
}

} // namespace Orvane::Ship
