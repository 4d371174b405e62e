#pragma once
// The ape's oxygen, temperature, stamina, sickness and downed state.
//
// The avatar's state authority (its own client) integrates them once per forward tick: the
// rooms the ape stands in and its sickness side effects report units through the room-status
// operations, oxygen and temperature move away from 0 while units are reported and drift back
// when none are, and five seconds at an extreme downs the ape and cites the players blamed
// for that condition. Hits take stamina; an empty bar downs the ape, except in the pregame
// lobby. A down lasts until someone heals it.
//
// Only the state authority writes the networked values; every peer reads them, and in the
// render step reacts to a down (movement back to grounded, carried player dropped) and plays
// the healed effects. Reports are local memory of the state authority, cleared every tick.
//
// RPC senders: a heal is credited to the player who sent it (the healer argument must be the
// sender); only the master client may down an unseated player; a stamina hit from anyone is
// held to one full bar.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/Rpc.h"
#include "game/core/IRoomStatusListener.h"

#include <cstdint>
#include <vector>

namespace Player {
class PlayerController;
}

namespace Orvane::Player {

class PlayerVitalsController : public engine::net::NetworkBehaviour, public Orvane::Map::IRoomStatusListener {
    ENGINE_COMPONENT(PlayerVitalsController)
public:
    // ---- authored
    engine::Ref<::Player::PlayerController> PlayerController;
    float downTimer = 5.0f;
    float oxygenChangePerUnitRate = 0.00625f;
    float oxygenStabilizeRate = 1.5f;
    std::int16_t oxygenMaxUnits = 100;
    float temperatureChangePerUnitRate = 0.00625f;
    float temperatureStabilizeRate = 1.5f;
    std::int16_t temperatureMaxUnits = 100;
    float staminaRecoveryRate = 0.15f;

    // ---- networked (written by the state authority only)
    engine::net::Networked<bool> Downed{this, "Downed", false, &PlayerVitalsController::OnDownedChanged};
    engine::net::Networked<bool> Sick{this, "Sick", false, &PlayerVitalsController::OnSickChanged};
    // -1 suffocating .. 0 normal .. 1 over-oxygenated.
    engine::net::Networked<float> Oxygen{this, "Oxygen"};
    // -1 freezing .. 0 normal .. 1 overheating.
    engine::net::Networked<float> Temperature{this, "Temperature"};
    engine::net::Networked<float> Stamina{this, "Stamina", 1.0f};

    // A temporary sickness effect is active (state authority only).
    bool TempSick = false;

    // 0 while downed, else the lesser of the time left before a down and the stamina.
    float CurrentHealthValue01() const;

    // ---- room-status operations (state authority; the room calls one per condition per tick)
    void NotifyLowO2Environment(std::int16_t units, const Orvane::Map::RoomBlameList& playersToBlame) override;
    void NotifyLowO2Environment(std::int16_t units) override;
    void NotifyHighO2Environment(std::int16_t units, const Orvane::Map::RoomBlameList& playersToBlame) override;
    void NotifyHighO2Environment(std::int16_t units) override;
    void NotifyLowTemperatureEnvironment(std::int16_t units, const Orvane::Map::RoomBlameList& playersToBlame) override;
    void NotifyLowTemperatureEnvironment(std::int16_t units) override;
    void NotifyHighTemperatureEnvironment(std::int16_t units, const Orvane::Map::RoomBlameList& playersToBlame) override;
    void NotifyHighTemperatureEnvironment(std::int16_t units) override;

    // State authority: ends a down (oxygen and temperature back to normal) and credits the
    // healer; nothing when the ape is not down.
    void HealDowned(engine::net::PlayerRef healer);
    // State authority: takes |staminaAmount| from the bar; ignored while seated or downed.
    void SubstractStamina(float staminaAmount);
    // State authority: downs the ape (the impulse stun's down, the tutorial's dummies).
    void SetDowned(bool downed);
    // 2 - the oxygen-regulator buff for a base of 1, not below 0 (1 without buffs).
    float GetOxygenRegulatorValue() const;

    engine::net::Rpc<engine::net::PlayerRef> Rpc_HealDowned{
        this, "Rpc_HealDowned", engine::net::RpcSources::PlayerArgument(0), engine::net::RpcTargets::StateAuthority,
        &PlayerVitalsController::OnRpcHealDowned};
    engine::net::Rpc<> Rpc_DownPlayerIfNotSeated{this, "Rpc_DownPlayerIfNotSeated", engine::net::RpcSources::MasterClient,
                                                 engine::net::RpcTargets::StateAuthority,
                                                 &PlayerVitalsController::OnRpcDownPlayerIfNotSeated};
    engine::net::Rpc<float> Rpc_SubstractStamina{
        this, "Rpc_SubstractStamina", engine::net::RpcSources::Anyone("the amount is held to one full stamina bar"),
        engine::net::RpcTargets::StateAuthority, &PlayerVitalsController::OnRpcSubstractStamina};

    // Every peer, render step: the ape went down / came back / fell asleep or woke (true
    // while sleeping) / was healed of a down or a sickness (the healed effects).
    engine::Event<> OnDownedRender;
    engine::Event<> OnRevivedRender;
    engine::Event<bool> OnSleepingChangedRender;
    engine::Event<> OnHealedEffects;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    void OnDownedChanged();
    // The ape's player's nickname, empty when unknown.
    std::string nickname() const;
    // The downed state this peer last saw, so only a seen down's end counts as a revive.
    bool seenDowned = false;
    void OnSickChanged();
    void OnRpcHealDowned(engine::net::PlayerRef healer);
    void OnRpcDownPlayerIfNotSeated();
    void OnRpcSubstractStamina(float staminaAmount);
    void citeBlamed(const std::vector<engine::net::PlayerRef>& blamed);
    bool isSeated() const;
    bool isSleeping() const;
    static void addBlame(std::vector<engine::net::PlayerRef>& list, const Orvane::Map::RoomBlameList& blamed);

    bool wasDownedLastUpdate = false;
    bool wasDownedLastTick = false;
    bool wasSleepingLastUpdate = false;
    std::int16_t lowO2Units = 0;
    std::int16_t highO2Units = 0;
    std::int16_t lowTempUnits = 0;
    std::int16_t highTempUnits = 0;
    float downTimerCounter = 0.0f;
    std::vector<engine::net::PlayerRef> playersResponsibleForLowO2;
    std::vector<engine::net::PlayerRef> playersResponsibleForHighO2;
    std::vector<engine::net::PlayerRef> playersResponsibleForLowTemperature;
    std::vector<engine::net::PlayerRef> playersResponsibleForHighTemperature;
};

} // namespace Orvane::Player
