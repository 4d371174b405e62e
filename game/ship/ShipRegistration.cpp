#include "game/ship/ShipRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/core/CoreRegistration.h"
#include "game/managers/TaskServices.h"
#include "game/ship/ShipSystem.h"

#include <mutex>

namespace Orvane::Ship {

void RegisterShipTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<ShipSystem>();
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
