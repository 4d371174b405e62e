/*
 * Makes the ship's types known to the engine in a single guarded pass, covering components from
 * the Ship, Map and Interactable namespaces, one task asset and the core types.
 */
#include "game/ship/ShipRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/core/CoreRegistration.h"
#include "game/mission/TaskSideEffects.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/ModuleLinkComponent.h"
#include "game/ship/PointForceProcessor.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/ship/RoomEnvironmentReaderComponent.h"
#include "game/ship/RoomLockedConditionalObject.h"
#include "game/ship/RoomVentComponent.h"
#include "game/ship/ShipDamageVisualManager.h"
#include "game/ship/ShipStatusBoardVisuals.h"
#include "game/ship/ShipSystem.h"
#include "game/ship/SlidingDoorTrigger.h"

#include <mutex>

namespace Orvane::Ship {

void RegisterShipTypes() {
    // The flag is shared by all callers. A second thread arriving during the first pass waits for
    // it to finish, so the types are registered whenever this function returns normally.
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<ShipSystem>();
        engine::RegisterComponent<Map::RoomEnvironmentProcessor>();
        engine::RegisterComponent<Map::ModuleLinkComponent>();
        engine::RegisterComponent<Map::RoomVentComponent>();
        engine::RegisterComponent<Map::PointForceProcessor>();
        engine::RegisterComponent<Map::RoomEnvironmentReaderComponent>();
        engine::RegisterComponent<RoomLockedConditionalObject>();
        engine::RegisterComponent<ShipDamageVisualManager>();
        engine::RegisterComponent<ShipStatusBoardVisuals>();
        engine::RegisterComponent<SlidingDoorTrigger>();
        engine::RegisterComponent<Interactable::EnvironmentManager>();
        // Its fields name a sound, which the ship links; the other task types register with the managers.
        engine::RegisterAsset<::ShipSideEffectSo>();
        // Runs inside the guarded pass, so core registration must not call RegisterShipTypes in
        // turn: re-entering call_once on the same flag can deadlock.
        Core::RegisterCoreTypes();
    });
}

} // namespace Orvane::Ship
