/*
 * Registers the conduit wires, slots and tasks with the engine's type registry, components and
 * assets through separate calls.
 */
#include "game/stations/conduits/ConduitsRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/conduits/ConduitWire.h"

namespace Orvane::Interactable {

// The base types are registered alongside the ones derived from them. A type added to these
// stations needs its own line here.
void RegisterConduitsTypes() {
    engine::RegisterComponent<BaseConduitWireComponent>();
    engine::RegisterComponent<ConnectConduitWireComponent>();
    engine::RegisterComponent<MatchConduitsWireComponent>();
    engine::RegisterComponent<BaseConduitSlotComponent>();
    engine::RegisterComponent<ConnectConduitSlotComponent>();
    engine::RegisterComponent<MatchConduitsSlotComponent>();
    engine::RegisterComponent<ConnectConduitTaskComponent>();
    engine::RegisterComponent<MatchConduitsTaskComponent>();
    // The task definitions are assets, not components, and live in the global namespace.
    engine::RegisterAsset<::ConnectConduitTaskSO>();
    engine::RegisterAsset<::MatchConduitsTaskSO>();
}

} // namespace Orvane::Interactable
