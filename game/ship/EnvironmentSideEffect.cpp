/*
 * Turns a configured side effect into one RPC on the room's volume. Activate and Deactivate share
 * a single path that differs only in the undo flag, and the volume is resolved on the way.
 */
#include "game/ship/EnvironmentSideEffect.h"

#include "engine/core/FieldCodecs.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"

namespace Orvane::Map {

RoomEnvironmentProcessor* EnvironmentSideEffect::resolve() {
    // A failed lookup leaves the reference empty, so the next call tries again.
    if (!room) {
        auto* manager = Interactable::EnvironmentManager::Instance();
        if (manager) room = manager->RoomForRoom(AssociatedRoom.Get());
    }
    return room.Get();
}

void EnvironmentSideEffect::send(bool isUndo, engine::net::PlayerRef player) {
    if (sideEffectType == SideEffectType::None) return;
    RoomEnvironmentProcessor* target = resolve();
    if (!target) return;
    // An undo sends the opposite change.
    auto raise = [isUndo](bool raises) { return raises != isUndo; };
    // With TemperatureLower and 10 units, applying gives raise(false) = false and sends a
    // decrement of 10; undoing gives true and sends an increment of 10, still flagged as an undo
    // so that the volume removes blame instead of adding it.
    switch (sideEffectType) {
    case SideEffectType::TemperatureLower:
    case SideEffectType::TemperatureRaise:
        if (raise(sideEffectType == SideEffectType::TemperatureRaise))
            target->RPC_IncrementTemperature(units, player, isUndo);
        else
            target->RPC_DecrementTemperature(units, player, isUndo);
        break;
    case SideEffectType::OxygenLower:
    case SideEffectType::OxygenRaise:
        if (raise(sideEffectType == SideEffectType::OxygenRaise))
            target->RPC_IncrementO2(units, player, isUndo);
        else
            target->RPC_DecrementO2(units, player, isUndo);
        break;
    // Doors and vents have no opposite RPC: the volume negates the units itself when isUndo is
    // set.
    case SideEffectType::DoorsClosed: target->RPC_DoorsClosed(units, isUndo); break;
    case SideEffectType::VentsActive: target->RPC_VentsActive(units, isUndo); break;
    case SideEffectType::None: break;
    }
}

void EnvironmentSideEffect::Activate(engine::net::PlayerRef playerToBlame) { send(false, playerToBlame); }

void EnvironmentSideEffect::Deactivate(engine::net::PlayerRef playerWithBlame) { send(true, playerWithBlame); }

void EnvironmentSideEffect::Reflect(engine::FieldVisitor& v) {
    v("AssociatedRoom", AssociatedRoom);
    v("sideEffectType", sideEffectType);
    v("units", units);
}

} // namespace Orvane::Map
