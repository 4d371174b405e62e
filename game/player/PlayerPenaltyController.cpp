/*
 * Turns side effects that start or end into two replicated screen flags and a recomputed movement
 * speed, and feeds virus units to the vitals each tick. The add and remove hooks sort an effect by
 * the dynamic type of its asset and pass it to one handler. A flag change reaches the camera
 * through the render callback bound to that flag, while viruses have no flag and are found by
 * walking ActiveEffects.
 */
#include "game/player/PlayerPenaltyController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "game/core/IRoomStatusListener.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerVitalsController.h"

#include <cstdlib>
#include <typeinfo>

void PlayerPenaltyController::Reflect(engine::FieldVisitor& v) { v("vitalsController", vitalsController); }

// The casts match subclasses too. A virus belongs here as well as in the tick below, so its start
// and end also refresh the speed.
bool PlayerPenaltyController::isMovementEffect(const BaseTaskSideEffectSO* asset) {
    return dynamic_cast<const SicknessVirusSideEffectSo*>(asset) ||
           dynamic_cast<const SicknessMovementReductionTaskSideEffectSo*>(asset) ||
           dynamic_cast<const MovementMultiplierSideEffectSO*>(asset) || dynamic_cast<const MovementAdditiveSideEffectSO*>(asset);
}

void PlayerPenaltyController::OnAddPenaltyEffect(const PenaltyEffect& effect) {
    const BaseTaskSideEffectSO* asset = AssetOf(effect);
    if (!asset) return;
    // The first match wins, and the remove hook tests in the same order, so an effect ends in the
    // handler that matches the one it started in.
    if (dynamic_cast<const SicknessLowOxygenTaskSideEffectSo*>(asset)) OnSicknessLowOxygenPenaltyAdd(effect);
    else if (dynamic_cast<const SicknessHighOxygenTaskSideEffectSo*>(asset)) OnSicknessHighOxygenPenaltyAdd(effect);
    else if (isMovementEffect(asset)) OnMovementSideEffectAdd(effect);
}

void PlayerPenaltyController::OnRemovePenaltyEffect(const PenaltyEffect& effect) {
    const BaseTaskSideEffectSO* asset = AssetOf(effect);
    if (!asset) return;
    if (dynamic_cast<const SicknessLowOxygenTaskSideEffectSo*>(asset)) OnSicknessLowOxygenPenaltyRemove(effect);
    else if (dynamic_cast<const SicknessHighOxygenTaskSideEffectSo*>(asset)) OnSicknessHighOxygenPenaltyRemove(effect);
    else if (isMovementEffect(asset)) OnMovementSideEffectRemove(effect);
}

void PlayerPenaltyController::OnSicknessLowOxygenPenaltyAdd(const PenaltyEffect&) { isSicknessLowOxygenActive = true; }
void PlayerPenaltyController::OnSicknessHighOxygenPenaltyAdd(const PenaltyEffect&) { isSicknessHighOxygenActive = true; }

void PlayerPenaltyController::OnSicknessLowOxygenPenaltyRemove(const PenaltyEffect& effect) {
    // Another effect of the same class keeps the screen on.
    if (!HasSamePenaltyEffect(effect)) isSicknessLowOxygenActive = false;
}
void PlayerPenaltyController::OnSicknessHighOxygenPenaltyRemove(const PenaltyEffect& effect) {
    if (!HasSamePenaltyEffect(effect)) isSicknessHighOxygenActive = false;
}

void PlayerPenaltyController::OnMovementSideEffectAdd(const PenaltyEffect&) { refreshMovementSpeed(); }
void PlayerPenaltyController::OnMovementSideEffectRemove(const PenaltyEffect&) { refreshMovementSpeed(); }

// Asks for the whole speed afresh instead of applying and undoing a factor, so adding and removing
// share one path and no old speed has to be kept.
void PlayerPenaltyController::refreshMovementSpeed() {
    auto* player = GetComponent<::Player::PlayerController>();
    if (!player || !player->Env.IsAlive()) return;
    player->Env->KinematicSpeed = player->GetMovementKinematicSpeed();
}

void PlayerPenaltyController::OnSicknessLowOxygenRenderState() {
    // The sickness screens are the ape's own client's alone.
    if (!HasStateAuthority()) return;
    CameraPenaltyController* camera = CameraPenaltyController::OnMainCamera();
    if (!camera) return;
    // Passes on the flag's current value, so the off state is also sent to the camera.
    if (isSicknessLowOxygenActive.Get()) camera->OnSicknessLowOxygenAdd();
    else camera->OnSicknessLowOxygenRemove();
}

void PlayerPenaltyController::OnSicknessHighOxygenRenderState() {
    if (!HasStateAuthority()) return;
    CameraPenaltyController* camera = CameraPenaltyController::OnMainCamera();
    if (!camera) return;
    if (isSicknessHighOxygenActive.Get()) camera->OnSicknessHighOxygenAdd();
    else camera->OnSicknessHighOxygenRemove();
}

Orvane::Map::IRoomStatusListener* PlayerPenaltyController::vitalsListener() const {
    Orvane::Player::PlayerVitalsController* vitals = vitalsController.Get();
    // Vitals that are set but disabled are passed over like missing ones. The fallback can be null
    // too, so the caller must check.
    if (vitals && vitals->isActiveAndEnabled()) return vitals;
    auto* player = GetComponent<::Player::PlayerController>();
    return player ? player->RoomStatusListener() : nullptr;
}

void PlayerPenaltyController::FixedUpdateNetwork() {
    BasePenaltyController::FixedUpdateNetwork();
    Orvane::Map::IRoomStatusListener* vitals = nullptr;
    bool looked = false;
    // Oldest last, so with several viruses the oldest one's units stand for the tick.
    for (int i = ActiveEffects.Count(); i-- > 0;) {
        const auto* virus = dynamic_cast<const SicknessVirusSideEffectSo*>(AssetOf(ActiveEffects[i]));
        if (!virus) continue;
        // The flag tells "not looked up yet" from "looked up and found none". The lookup runs at
        // most once a tick, and not at all without a virus.
        if (!looked) {
            vitals = vitalsListener();
            looked = true;
        }
        if (!vitals) return;
        const std::int16_t temperature = virus->TemperatureValue;
        const std::int16_t oxygen = virus->OxygenValue;
        // The sign picks the direction and the listener gets a positive amount: -3 calls the low
        // notification with 3, and 0 calls neither. The cast is needed because std::abs returns an
        // int.
        if (temperature > 0) vitals->NotifyHighTemperatureEnvironment(temperature);
        else if (temperature < 0) vitals->NotifyLowTemperatureEnvironment(static_cast<std::int16_t>(std::abs(temperature)));
        if (oxygen > 0) vitals->NotifyHighO2Environment(oxygen);
        else if (oxygen < 0) vitals->NotifyLowO2Environment(static_cast<std::int16_t>(std::abs(oxygen)));
    }
}

void PlayerPenaltyController::AddPenaltyIfNotExists(BaseTaskSideEffectSO* sideEffect) {
    // A penalty that is already active is left as it is; this call doesn't add a second one.
    if (!HasPenalty(sideEffect)) AddTaskPenalty(sideEffect);
}

void PlayerPenaltyController::RemovePenaltyIfExists(BaseTaskSideEffectSO* sideEffect) {
    if (!HasPenalty(sideEffect)) return;
    TaskManifestSO* manifest = Manifest();
    if (!manifest) return;
    const std::int32_t index = manifest->GetTaskPenaltyIndex(sideEffect);
    // Walking from the end keeps the lower indices valid as entries go: with matches at 1 and 3,
    // removing 3 leaves the other at 1. The bounds check in the loop covers a removal that
    // shortens the list by more than one.
    for (int i = ActiveEffects.Count(); i-- > 0;) {
        if (i >= ActiveEffects.Count()) continue;
        // Copied, not referenced, because the removal changes the list that holds it.
        const PenaltyEffect effect = ActiveEffects[i];
        if (effect.ConfigIndex == index) RemoveTaskPenalty(effect.UID);
    }
}
