#pragma once
// The ship's networked state during a mission: hull points, distance travelled and the total
// travel time, written by the master client (the state authority) from the mission loop and
// from the ship side effects of tasks; every peer reads it.
#include "engine/core/Event.h"
#include "engine/net/Networked.h"
#include "engine/net/NetworkedFields.h"
#include "engine/net/Rpc.h"
#include "game/core/MissionInterfaces.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskSideEffects.h"
#include "game/utilities/NetworkedSingleton.h"

#include <cstdint>

namespace Orvane::Ship {

class ShipSystem : public Utils::NetworkedSingleton<ShipSystem>, public Core::IMissionShip {
    ENGINE_COMPONENT(ShipSystem)
public:
    static constexpr std::uint16_t NoSound = 0xFFFF;

    engine::net::Networked<bool> ShipTraveling{this, "ShipTraveling", false};
    engine::net::Networked<float> ShipHealth{this, "ShipHealth", 0.0f};
    engine::net::Networked<double> DistanceTraveled{this, "DistanceTraveled", 0.0};
    engine::net::Networked<float> TotalTravelTime{this, "TotalTravelTime", 0.0f};

    // Shakes every peer once, the sender included; the effect's sound (its manifest index, or
    // NoSound) plays with the shake on each of them.
    engine::net::Rpc<float, float, bool, float, std::uint16_t> RPC_ApplyShipShake{
        this, "RPC_ApplyShipShake", engine::net::RpcSources::StateAuthority, engine::net::RpcTargets::All,
        &ShipSystem::OnApplyShipShake};
    // Decided by the peer request validator: the sender holds a station of a live task that
    // names that side effect.
    engine::net::Rpc<std::uint16_t> Rpc_RequestApplyShipSideEffect{
        this, "Rpc_RequestApplyShipSideEffect", engine::net::RpcSources::Anyone(Mission::PeerRequestValidator::Check),
        engine::net::RpcTargets::StateAuthority,
        &ShipSystem::OnRequestApplyShipSideEffect};

    // Raised on every peer by the shake (duration, intensity, shouldInterrupt, delay).
    engine::Event<float, float, bool, float> ShipShaken;

    void StartMission() override;
    void DamageShip(float damage) override;
    void RepairShip(float repair);
    void MoveShip(float distance) override;
    void ApplyShipSideEffect(ShipSideEffectSo* shipSideEffect);

    float GetShipHealthPercent() const override;
    float GetShipHealth() const override { return ShipHealth.Get(); }
    double GetDistanceTraveled() const override { return DistanceTraveled.Get(); }
    float GetTotalTravelTime() const override { return TotalTravelTime.Get(); }
    bool ShouldPanic() const;
    bool IsShipDestroyed() const override { return ShipHealth.Get() <= 0; }
    bool IsAtDestination() const override;
    double GetDistanceToDestinationPercent() const override;
    void SetTotalTravelTime(float seconds) override { TotalTravelTime = seconds; }

    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onAwake() override { SetCurrent(this); }
    void onDestroy() override { ClearCurrent(this); }
    void onReset() override;

private:
    void OnApplyShipShake(float duration, float intensity, bool shouldInterrupt, float delay, std::uint16_t sound);
    void OnRequestApplyShipSideEffect(std::uint16_t penaltyIndex, const engine::net::RpcInfo& info);
    bool EndlessInPlay() const;
};

} // namespace Orvane::Ship
