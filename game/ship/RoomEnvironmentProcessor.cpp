/*
 * Keeps a room's networked sums and acts on them. RPC handlers change the sums, and for
 * temperature and oxygen also the lists of players to blame. The character callbacks report those
 * two levels to occupants simulated on this peer and track the local player's current room. Door
 * and vent sums drive their components directly instead. After EndEnvironmentalEffects the
 * handlers leave temperature, oxygen and emergency alone, while doors and vents still respond.
 */
#include "game/ship/RoomEnvironmentProcessor.h"

#include "engine/core/FieldCodecs.h"
#include "engine/kcc/CharacterController.h"
#include "engine/log/Log.h"
#include "game/core/IRoomOccupant.h"
#include "game/ship/ModuleLinkComponent.h"
#include "game/ship/RoomVentComponent.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Map {

using engine::net::PlayerRef;
using engine::net::RpcInfo;

std::int16_t RoomEnvironmentProcessor::SaturatingAdd(std::int16_t value, int delta) {
    // The addition is done in int so it cannot wrap at 16 bits before the clamp. What the clamp
    // cuts off is not remembered: at kMaxUnits, adding 10 changes nothing, and taking 10 away then
    // gives kMaxUnits - 10.
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(value) + delta, -kMaxUnits, kMaxUnits));
}

bool RoomEnvironmentProcessor::AreLevelsNormal() const {
    // These are sums, so causes of +10 and -10 together count as normal. Doors and vents have no
    // say here.
    return TemperatureValue.Get() == 0 && OxygenValue.Get() == 0 && EmergencyValue.Get() == 0;
}

void RoomEnvironmentProcessor::RegisterModuleLinkComponent(ModuleLinkComponent* moduleLink) {
    moduleLinkComponent = moduleLink;
}

void RoomEnvironmentProcessor::EndEnvironmentalEffects() {
    if (!Extensions::NetworkObjectExtensions::IsValidAndNotUnloading(Object())) return;
    // Makes the handlers ignore later changes, undos included. Without it, undoing an earlier +10
    // after the reset to 0 would leave the room at -10.
    isEnvironmentalEffectsDisabled = true;
    OxygenValue = 0;
    TemperatureValue = 0;
}

// Listeners get a positive amount and the blame list of the matching side: a sum of -20 is
// reported as low temperature 20. A sum of 0 reports nothing.
void RoomEnvironmentProcessor::processRoomStatusListener(IRoomStatusListener* listener) const {
    if (!listener || !IsValid()) return;
    std::int16_t temperature = TemperatureValue.Get();
    if (temperature >= 1) {
        listener->NotifyHighTemperatureEnvironment(temperature, RoomBlameList(PlayersResponsibleForHighTemperature));
    } else if (temperature < 0) {
        listener->NotifyLowTemperatureEnvironment(static_cast<std::int16_t>(-temperature),
                                                  RoomBlameList(PlayersResponsibleForLowTemperature));
    }
    std::int16_t oxygen = OxygenValue.Get();
    if (oxygen >= 1) {
        listener->NotifyHighO2Environment(oxygen, RoomBlameList(PlayersResponsibleForHighO2));
    } else if (oxygen < 0) {
        listener->NotifyLowO2Environment(static_cast<std::int16_t>(-oxygen), RoomBlameList(PlayersResponsibleForLowO2));
    }
}

bool RoomEnvironmentProcessor::reportTo(engine::kcc::CharacterController& controller) const {
    Core::IRoomOccupant* occupant = Core::IRoomOccupant::On(controller.gameObject());
    if (!occupant) return false;
    // Being simulated here and being the local player are separate questions: a peer may report to
    // a character it simulates for someone else, but the result then keeps that character from
    // changing the current room.
    if (occupant->IsSimulatedHere()) processRoomStatusListener(occupant->RoomStatusListener());
    return occupant->IsLocalOccupant();
}

void RoomEnvironmentProcessor::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    bool local = reportTo(controller);
    if (RoomSO && local) Core::SetLocalPlayerCurrentRoom(RoomSO.Get());
}

void RoomEnvironmentProcessor::OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    bool local = reportTo(controller);
    // A room entered later wins; this one only fills an empty current room.
    if (RoomSO && local && !Core::LocalPlayerCurrentRoom()) Core::SetLocalPlayerCurrentRoom(RoomSO.Get());
}

void RoomEnvironmentProcessor::OnExit(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    Core::IRoomOccupant* occupant = Core::IRoomOccupant::On(controller.gameObject());
    if (!Runner() || !occupant || !occupant->IsLocalOccupant() || !RoomSO) return;
    // Clears only its own room. Walking from A into an overlapping B sets B on entry, so leaving A
    // afterwards changes nothing. Stepping back out of B while still inside A clears B, and A's
    // next OnStay fills the gap.
    if (Core::LocalPlayerCurrentRoom() == RoomSO.Get()) Core::SetLocalPlayerCurrentRoom(nullptr);
}

bool RoomEnvironmentProcessor::acceptsBlame(const char* rpc, PlayerRef playerToBlame, const RpcInfo& info) const {
    // Only real players enter a list; a sender may put only itself there.
    if (!playerToBlame.IsRealPlayer() || playerToBlame == info.Source) return true;
    engine::Debug::LogWarning(std::string(rpc) + " from " + info.Source.ToString() + " refused: it blames " +
                                  playerToBlame.ToString(),
                              this);
    return false;
}

// `onApply` is the list for the side `delta` pushes towards, `onUndo` the one for the opposite
// side. Example: a player raises the temperature by 10, so the sum goes from 0 to 10 and the
// player joins the high list. The undo arrives as a decrement of 10 with `isUndo` set: the sum
// returns to 0 and the player leaves the high list, which is `onUndo` for a decrement.
void RoomEnvironmentProcessor::changeWithBlame(engine::net::Networked<std::int16_t>& sum, int delta, PlayerRef playerToBlame,
                                               bool isUndo, BlameList& onApply, BlameList& onUndo) {
    if (isEnvironmentalEffectsDisabled) return;
    sum = SaturatingAdd(sum.Get(), delta);
    if (!playerToBlame.IsRealPlayer()) return;
    if (isUndo) {
        onUndo.Remove(playerToBlame);
    } else if (onApply.Count() < onApply.Capacity()) {
        // When the list is full the units still count, but the player is not recorded.
        onApply.Add(playerToBlame);
    }
}

void RoomEnvironmentProcessor::OnIncrementTemperature(std::int16_t units, PlayerRef playerToBlame, bool isUndo,
                                                      const RpcInfo& info) {
    if (!acceptsBlame("RPC_IncrementTemperature", playerToBlame, info)) return;
    changeWithBlame(TemperatureValue, units, playerToBlame, isUndo, PlayersResponsibleForHighTemperature,
                    PlayersResponsibleForLowTemperature);
}

void RoomEnvironmentProcessor::OnDecrementTemperature(std::int16_t units, PlayerRef playerToBlame, bool isUndo,
                                                      const RpcInfo& info) {
    if (!acceptsBlame("RPC_DecrementTemperature", playerToBlame, info)) return;
    changeWithBlame(TemperatureValue, -units, playerToBlame, isUndo, PlayersResponsibleForLowTemperature,
                    PlayersResponsibleForHighTemperature);
}

void RoomEnvironmentProcessor::OnIncrementO2(std::int16_t units, PlayerRef playerToBlame, bool isUndo, const RpcInfo& info) {
    if (!acceptsBlame("RPC_IncrementO2", playerToBlame, info)) return;
    changeWithBlame(OxygenValue, units, playerToBlame, isUndo, PlayersResponsibleForHighO2, PlayersResponsibleForLowO2);
}

void RoomEnvironmentProcessor::OnDecrementO2(std::int16_t units, PlayerRef playerToBlame, bool isUndo, const RpcInfo& info) {
    if (!acceptsBlame("RPC_DecrementO2", playerToBlame, info)) return;
    changeWithBlame(OxygenValue, -units, playerToBlame, isUndo, PlayersResponsibleForLowO2, PlayersResponsibleForHighO2);
}

// Emergency keeps no blame, so there is no sender to check. Any nonzero sum, negative included,
// makes AreLevelsNormal false.
void RoomEnvironmentProcessor::OnIncrementEmergency(std::int16_t units) {
    if (!isEnvironmentalEffectsDisabled) EmergencyValue = SaturatingAdd(EmergencyValue.Get(), units);
}

void RoomEnvironmentProcessor::OnDecrementEmergency(std::int16_t units) {
    if (!isEnvironmentalEffectsDisabled) EmergencyValue = SaturatingAdd(EmergencyValue.Get(), -units);
}

void RoomEnvironmentProcessor::OnDoorsClosed(std::int16_t units, bool isUndo) {
    // Not held back by the disabled flag, so a cause that closed the doors can still release them
    // after the effects have ended.
    DoorsClosedValue = SaturatingAdd(DoorsClosedValue.Get(), isUndo ? -units : units);
    refreshDoorsAndVents();
}

void RoomEnvironmentProcessor::OnVentsActive(std::int16_t units, bool isUndo) {
    VentsActiveValue = SaturatingAdd(VentsActiveValue.Get(), isUndo ? -units : units);
    refreshDoorsAndVents();
}

// Sets both components from the current sums, whichever of the two changed. Two causes of 10 units
// make 20; undoing one leaves 10 and the doors closed, undoing the other gives 0 and opens them.
void RoomEnvironmentProcessor::refreshDoorsAndVents() {
    // Counted units: the doors stay closed until every cause has been undone.
    if (auto* link = moduleLinkComponent.Get()) link->SetDoorsClosed(DoorsClosedValue.Get() > 0);
    if (auto* vent = RoomVentComponent.Get()) vent->SetActive(VentsActiveValue.Get() > 0);
}

// The door link is not listed because it arrives at run time through RegisterModuleLinkComponent.
void RoomEnvironmentProcessor::Reflect(engine::FieldVisitor& v) {
    v("RoomSO", RoomSO);
    v("RoomVentComponent", RoomVentComponent);
}

} // namespace Orvane::Map
