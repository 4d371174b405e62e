#include "game/ship/ShipRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/core/CoreRegistration.h"
#include "game/managers/TaskSideEffects.h"
#include "game/ship/ShipSystem.h"

#include <mutex>

namespace Orvane::Ship {

void RegisterShipTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<ShipSystem>();
        // Its fields name a sound, which the ship links; the other task types register with the managers.
        engine::RegisterAsset<::ShipSideEffectSo>();
        RegisterCoreTypes();
    });
}

} // namespace Orvane::Ship
