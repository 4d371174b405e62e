/*
 * Changes the ship's hull and distance and answers questions about them. Task penalties arrive in
 * ApplyShipSideEffect, either directly on the state authority or through a peer's request that
 * names a manifest index; there they become damage or repair, and a shake is then sent on to
 * OnApplyShipShake. Distance grows by MoveShip and by the network tick while the ship travels.
 * Mission settings are fetched afresh at each use, so the methods carry fallbacks for a missing
 * manager or mission.
 */
#include "game/ship/ShipSystem.h"
#include "game/session/CrewResearch.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "framework/audio/AudioEvent.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/mission/TaskDecks.h"
#include "game/mission/TaskSystem.h"

#include <algorithm>
#include <string>

// The ship's side effect names a sound of the audio framework, so its fields are listed here.
void ShipSideEffectSo::Reflect(engine::FieldVisitor& v) {
    BaseTaskSideEffectSO::Reflect(v);
    v("DamageAmount", DamageAmount);
    v("ShakeDuration", ShakeDuration);
    v("ShakeIntensity", ShakeIntensity);
    v("ShouldInterrupt", ShouldInterrupt);
    v("soundEffect", soundEffect);
}

namespace Orvane::Ship {

namespace {

std::optional<Session::MissionSettingsWrapper> Mission() {
    auto* gm = Session::GameManager::Instance();
    return gm ? gm->GetMissionSettings() : std::nullopt;
}

TaskManifestSO* Manifest() {
    auto* tasks = TaskSystem::Instance();
    return tasks ? tasks->TaskManifestSO.Get() : nullptr;
}

} // namespace

// Any missing link in the chain answers false, so callers then treat the mission as one with a
// fixed destination.
bool ShipSystem::EndlessInPlay() const {
    auto* gm = Session::GameManager::Instance();
    Mission::GameStateMachine* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    auto* play = machine ? machine->PlayState.Get() : nullptr;
    return play && play->IsEndlessMode;
}

void ShipSystem::StartMission() {
    if (!HasStateAuthority()) return;
    Reset();
}

void ShipSystem::onReset() {
    // The field's default of 0 counts as destroyed in IsShipDestroyed, so the hull must be filled
    // before that is asked. Without a manager it keeps its value.
    if (auto* gm = Session::GameManager::Instance()) ShipHealth = gm->GetBuffedShipHealth();
}

void ShipSystem::DamageShip(float damage) {
    float health = ShipHealth.Get() - damage;
    ShipHealth = health <= 0 ? 0.0f : health;
}

void ShipSystem::RepairShip(float repair) {
    auto* gm = Session::GameManager::Instance();
    // Without a manager the cap equals the sum itself, so the repair goes through unlimited.
    float cap = gm ? gm->GetBuffedShipHealth() : ShipHealth.Get() + repair;
    ShipHealth = std::min(ShipHealth.Get() + repair, cap);
}

void ShipSystem::MoveShip(float distance) {
    auto mission = Mission();
    bool endless = EndlessInPlay();
    double traveled = DistanceTraveled.Get();
    // Only endless play scales the step: with a multiplier of 2, a distance of 5 adds 10, where a
    // normal mission adds 5 and stops at DistanceRequired.
    traveled += endless && mission ? static_cast<double>(mission->DistanceMultiplier()) * distance : distance;
    if (!endless && mission && traveled > mission->DistanceRequired()) traveled = mission->DistanceRequired();
    DistanceTraveled = traveled;
}

void ShipSystem::ApplyShipSideEffect(ShipSideEffectSo* effect) {
    if (!effect || !HasStateAuthority()) return;
    auto* gm = Session::GameManager::Instance();
    int players = gm ? gm->ActivePlayers() : 0;
    int rooms = gm ? Orvane::Session::CrewResearch(gm).GetRoomsUnlocked() : 0;
    if (!effect->CheckPreconditions(players, rooms)) return;
    auto mission = Mission();
    float rate = mission ? mission->EmergencyDamageRate() : 1.0f;
    // The sign picks the direction: at a rate of 1.5, an amount of 10 costs 15 hull points and an
    // amount of -10 repairs 15. Zero takes the repair path and adds nothing.
    if (effect->DamageAmount >= 1)
        DamageShip(rate * static_cast<float>(effect->DamageAmount));
    else
        RepairShip(rate * static_cast<float>(-effect->DamageAmount));
    TaskManifestSO* manifest = Manifest();
    // Peers receive an index, not the asset, so a sound can travel only when the manifest is there
    // to number it.
    std::uint16_t sound = effect->soundEffect.IsAlive() && manifest ? manifest->GetTaskPenaltyIndex(effect) : NoSound;
    // The shake message also reaches this peer, which plays the sound on receipt; playing it here
    // as well would double it. Without a shake no message is sent and the sound plays on this peer
    // alone.
    if (effect->ShakeDuration > 0)
        RPC_ApplyShipShake(effect->ShakeDuration, effect->ShakeIntensity, effect->ShouldInterrupt, effect->Delay, sound);
    else if (effect->soundEffect.IsAlive())
        effect->soundEffect->PlayOneShot({0, 0, 0}, 0);
}

void ShipSystem::OnApplyShipShake(float duration, float intensity, bool shouldInterrupt, float delay, std::uint16_t sound) {
    ShipShaken.Invoke(duration, intensity, shouldInterrupt, delay);
    if (sound == NoSound) return;
    TaskManifestSO* manifest = Manifest();
    auto* ship = manifest ? dynamic_cast<ShipSideEffectSo*>(manifest->GetTaskPenalty(sound)) : nullptr;
    if (ship && ship->soundEffect.IsAlive()) ship->soundEffect->PlayOneShot({0, 0, 0}, 0);
}

void ShipSystem::OnRequestApplyShipSideEffect(std::uint16_t penaltyIndex, const engine::net::RpcInfo& info) {
    TaskManifestSO* manifest = Manifest();
    // The index comes from another peer, so it must resolve to a ship side effect before the
    // validator is asked. An empty refusal means the request is accepted.
    auto* effect = manifest ? dynamic_cast<ShipSideEffectSo*>(manifest->GetTaskPenalty(penaltyIndex)) : nullptr;
    const std::string refusal = effect ? Mission::PeerRequestValidator::SideEffectRequest(info, effect)
                                       : "no ship side effect at index " + std::to_string(penaltyIndex);
    if (!refusal.empty()) {
        engine::Debug::LogWarning("Rpc_RequestApplyShipSideEffect refused: " + refusal + " (from player " +
                                      std::to_string(info.Source.raw) + ")",
                                  this);
        return;
    }
    ApplyShipSideEffect(effect);
}

float ShipSystem::GetShipHealthPercent() const {
    auto mission = Mission();
    int start = mission ? mission->StartingHealth() : 0;
    // A fraction, not a figure out of 100: 50 points of a starting 200 give 0.25. Hull filled
    // above StartingHealth gives more than 1.
    return start > 0 ? ShipHealth.Get() / static_cast<float>(start) : 0.0f;
}

bool ShipSystem::ShouldPanic() const {
    auto mission = Mission();
    // A destroyed ship does not panic, and a fraction exactly at the threshold does not either.
    return ShipHealth.Get() > 0 && mission && GetShipHealthPercent() < mission->PanicShipHealthThreshold();
}

bool ShipSystem::IsAtDestination() const {
    auto mission = Mission();
    return mission && DistanceTraveled.Get() >= mission->DistanceRequired() && !EndlessInPlay();
}

double ShipSystem::GetDistanceToDestinationPercent() const {
    auto mission = Mission();
    if (!mission) return 0;
    // Also a fraction: 250 of 1000 gives 0.25. Endless play measures against the skybox distance
    // and has no clamp, so it can pass 1.
    double whole = EndlessInPlay() ? mission->EndlessSkyboxMaxDistance() : mission->DistanceRequired();
    return whole > 0 ? DistanceTraveled.Get() / whole : 0.0;
}

void ShipSystem::FixedUpdateNetwork() {
    if (!HasStateAuthority() || !ShipTraveling.Get()) return;
    auto mission = Mission();
    if (!mission) return;
    // Speed is per second, so 20 over a tick of 0.05 s adds 1. The clamp below lands exactly on
    // DistanceRequired, which IsAtDestination accepts with >=.
    double traveled = DistanceTraveled.Get() + mission->ShipSpeedPerSecond() * Runner()->DeltaTime();
    if (!EndlessInPlay() && traveled >= mission->DistanceRequired()) traveled = mission->DistanceRequired();
    DistanceTraveled = traveled;
}

void ShipSystem::Reflect(engine::FieldVisitor& v) { v("ShipTraveling", ShipTraveling); }

} // namespace Orvane::Ship
