/*
 * Registers the conduit wires, slots, tasks and task configs with the engine's type registry in a
 * single call.
 */
#include "game/stations/conduits/ConduitsRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/conduits/ConduitWire.h"

namespace Orvane::Stations {

void RegisterConduitsTypes() {
    // These names say Orvane::Interactable although the classes are reached through
    // Orvane::Stations, so each is spelled out. The string is the registered name: keep it when
    // moving or renaming a class.
    engine::RegisterComponent<BaseConduitWireComponent>("Orvane::Interactable::BaseConduitWireComponent");
    engine::RegisterComponent<ConnectConduitWireComponent>("Orvane::Interactable::ConnectConduitWireComponent");
    engine::RegisterComponent<MatchConduitsWireComponent>("Orvane::Interactable::MatchConduitsWireComponent");
    engine::RegisterComponent<BaseConduitSlotComponent>("Orvane::Interactable::BaseConduitSlotComponent");
    engine::RegisterComponent<ConnectConduitSlotComponent>("Orvane::Interactable::ConnectConduitSlotComponent");
    engine::RegisterComponent<MatchConduitsSlotComponent>("Orvane::Interactable::MatchConduitsSlotComponent");
    // The task components do live in Orvane::Interactable and pass no name of their own.
    engine::RegisterComponent<Orvane::Interactable::ConnectConduitTaskComponent>();
    engine::RegisterComponent<Orvane::Interactable::MatchConduitsTaskComponent>();
    engine::RegisterAsset<::ConnectConduitTaskSO>();
    engine::RegisterAsset<::MatchConduitsTaskSO>();
}

} // namespace Orvane::Stations
