#pragma once
// A room's volume in the map: a networked processor of the character controller whose trigger
// covers the room. It holds the room's environment as five signed unit sums (temperature,
// oxygen, emergency, doors closed, vents active; 0 is normal) and four lists of the players
// blamed for pushing oxygen or temperature away from normal.
//
// Only the state authority writes, through the RPCs below; any peer may send them. A sender
// may blame only itself (or nobody): a call that names another player is refused. The sums
// saturate at +-32767 instead of wrapping, so piled-up hazards never flip hot into cold. A
// blame list holds at most four entries: the units always apply, a blame that finds its list
// full is dropped, and an undo takes back one entry of its player from the opposite list.
//
// While an ape stands inside, its own client reports the room's deviation to the ape's vitals
// every tick and keeps the local player's current room.
#include "engine/core/Ref.h"
#include "engine/kcc/Processor.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "game/core/IRoomStatusListener.h"
#include "game/core/RoomSO.h"

#include <cstdint>

namespace Orvane::Map {

class ModuleLinkComponent;
class RoomVentComponent;

class RoomEnvironmentProcessor : public engine::net::NetworkBehaviour, public engine::kcc::IProcessor {
    ENGINE_COMPONENT(RoomEnvironmentProcessor)
public:
    static constexpr int kMaxUnits = 32767;
    // Adds `delta` to `value`, held within +-kMaxUnits.
    static std::int16_t SaturatingAdd(std::int16_t value, int delta);

    // Unset: the volume still reports to the apes inside but is never their current room.
    engine::Ref<::Orvane::Map::RoomSO> RoomSO;
    engine::Ref<::Orvane::Map::RoomVentComponent> RoomVentComponent;
    // Registered by the door link when it spawns.
    engine::Ref<ModuleLinkComponent> moduleLinkComponent;
    // Per peer: set once the mission's environment has ended.
    bool isEnvironmentalEffectsDisabled = false;

    engine::net::Networked<std::int16_t> TemperatureValue{this, "TemperatureValue"};
    engine::net::Networked<std::int16_t> OxygenValue{this, "OxygenValue"};
    // The writers apply emergencies as negative units.
    engine::net::Networked<std::int16_t> EmergencyValue{this, "EmergencyValue"};
    engine::net::Networked<std::int16_t> DoorsClosedValue{this, "DoorsClosedValue"};
    engine::net::Networked<std::int16_t> VentsActiveValue{this, "VentsActiveValue"};
    engine::net::NetworkLinkedList<engine::net::PlayerRef, 4> PlayersResponsibleForLowO2{this, "PlayersResponsibleForLowO2"};
    engine::net::NetworkLinkedList<engine::net::PlayerRef, 4> PlayersResponsibleForHighO2{this, "PlayersResponsibleForHighO2"};
    engine::net::NetworkLinkedList<engine::net::PlayerRef, 4> PlayersResponsibleForLowTemperature{
        this, "PlayersResponsibleForLowTemperature"};
    engine::net::NetworkLinkedList<engine::net::PlayerRef, 4> PlayersResponsibleForHighTemperature{
        this, "PlayersResponsibleForHighTemperature"};

    // (units, playerToBlame, isUndo)
    engine::net::Rpc<std::int16_t, engine::net::PlayerRef, bool> RPC_IncrementTemperature{
        this, "RPC_IncrementTemperature", engine::net::RpcSources::Anyone("playerToBlame must be the sender or nobody"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnIncrementTemperature};
    engine::net::Rpc<std::int16_t, engine::net::PlayerRef, bool> RPC_DecrementTemperature{
        this, "RPC_DecrementTemperature", engine::net::RpcSources::Anyone("playerToBlame must be the sender or nobody"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnDecrementTemperature};
    engine::net::Rpc<std::int16_t, engine::net::PlayerRef, bool> RPC_IncrementO2{
        this, "RPC_IncrementO2", engine::net::RpcSources::Anyone("playerToBlame must be the sender or nobody"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnIncrementO2};
    engine::net::Rpc<std::int16_t, engine::net::PlayerRef, bool> RPC_DecrementO2{
        this, "RPC_DecrementO2", engine::net::RpcSources::Anyone("playerToBlame must be the sender or nobody"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnDecrementO2};
    // The hazards and stations of every peer apply emergency, door and vent units; the sums saturate.
    engine::net::Rpc<std::int16_t> RPC_IncrementEmergency{
        this, "RPC_IncrementEmergency", engine::net::RpcSources::Anyone("the hazards of every peer; the sum saturates"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnIncrementEmergency};
    engine::net::Rpc<std::int16_t> RPC_DecrementEmergency{
        this, "RPC_DecrementEmergency", engine::net::RpcSources::Anyone("the hazards of every peer; the sum saturates"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnDecrementEmergency};
    // (units, isUndo)
    engine::net::Rpc<std::int16_t, bool> RPC_DoorsClosed{
        this, "RPC_DoorsClosed", engine::net::RpcSources::Anyone("the stations of every peer; the sum saturates"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnDoorsClosed};
    engine::net::Rpc<std::int16_t, bool> RPC_VentsActive{
        this, "RPC_VentsActive", engine::net::RpcSources::Anyone("the stations of every peer; the sum saturates"),
        engine::net::RpcTargets::StateAuthority, &RoomEnvironmentProcessor::OnVentsActive};

    // Temperature, oxygen and emergency are all 0 (doors and vents do not count).
    bool AreLevelsNormal() const;
    // Tells the listener the room's deviation now: temperature, then oxygen, each with its blame list.
    void UpdateRoomStatusListener(IRoomStatusListener* listener) const { processRoomStatusListener(listener); }
    void RegisterModuleLinkComponent(ModuleLinkComponent* moduleLink);
    // From now on this peer's volume ignores temperature, oxygen and emergency changes; oxygen
    // and temperature go back to 0. Doors, vents, emergency and the blame lists stay.
    void EndEnvironmentalEffects();

    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void OnExit(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;

    void Reflect(engine::FieldVisitor& v) override;

private:
    enum class Blame { Add, Remove };
    using BlameList = engine::net::NetworkLinkedList<engine::net::PlayerRef, 4>;
    void processRoomStatusListener(IRoomStatusListener* listener) const;
    // Reports to the ape's vitals when this is the ape's own client; true for the local player.
    bool reportTo(engine::kcc::CharacterController& controller) const;
    bool acceptsBlame(const char* rpc, engine::net::PlayerRef playerToBlame, const engine::net::RpcInfo& info) const;
    void changeWithBlame(engine::net::Networked<std::int16_t>& sum, int delta, engine::net::PlayerRef playerToBlame,
                         bool isUndo, BlameList& onApply, BlameList& onUndo);
    void refreshDoorsAndVents();

    void OnIncrementTemperature(std::int16_t units, engine::net::PlayerRef playerToBlame, bool isUndo,
                                const engine::net::RpcInfo& info);
    void OnDecrementTemperature(std::int16_t units, engine::net::PlayerRef playerToBlame, bool isUndo,
                                const engine::net::RpcInfo& info);
    void OnIncrementO2(std::int16_t units, engine::net::PlayerRef playerToBlame, bool isUndo, const engine::net::RpcInfo& info);
    void OnDecrementO2(std::int16_t units, engine::net::PlayerRef playerToBlame, bool isUndo, const engine::net::RpcInfo& info);
    void OnIncrementEmergency(std::int16_t units);
    void OnDecrementEmergency(std::int16_t units);
    void OnDoorsClosed(std::int16_t units, bool isUndo);
    void OnVentsActive(std::int16_t units, bool isUndo);
};

} // namespace Orvane::Map
