/*
 * Turns the adding and removing of side effects into two replicated oxygen flags, and changes of
 * those flags into calls on the main camera's penalty controller. A peer's request arrives as a
 * manifest index, is resolved and checked, and then enters the base class through AddTaskPenalty.
 * The add and remove hooks sort an effect by its class and write a flag; they leave the camera
 * alone. The render callbacks named in the flags' declarations do the camera part.
 */
#include "game/interactable/WorldPenaltyController.h"

#include "engine/log/Log.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/player/CameraPenaltyController.h"

#include <string>

void WorldPenaltyController::OnRequestAddWorldPenalty(std::int32_t index, const engine::net::RpcInfo& info) {
    TaskManifestSO* manifest = Manifest();
    BaseTaskSideEffectSO* asset = manifest ? manifest->GetTaskPenalty(index) : nullptr;
    // The order of the tests matters: a missing asset has to be caught before its name is read,
    // and the validator is asked last, about world effects alone. An empty text means the request
    // is accepted.
    const std::string refusal = !asset ? "no side effect at index " + std::to_string(index)
                                : !dynamic_cast<WorldTaskSideEffectSo*>(asset)
                                    ? asset->name() + " is not a side effect of the world"
                                    : Orvane::Mission::PeerRequestValidator::SideEffectRequest(info, asset);
    if (!refusal.empty()) {
        engine::Debug::LogWarning("Rpc_RequestAddTaskPenalty refused: " + refusal + " (from player " +
                                      std::to_string(info.Source.raw) + ")",
                                  this);
        return;
    }
    AddTaskPenalty(asset);
}

void WorldPenaltyController::OnAddPenaltyEffect(const PenaltyEffect& effect) {
    const BaseTaskSideEffectSO* asset = AssetOf(effect);
    // An effect of another class passes through without touching a flag.
    if (dynamic_cast<const LowOxygenTaskSideEffectSo*>(asset)) OnLowOxygenPenaltyAdd(effect);
    else if (dynamic_cast<const HighOxygenTaskSideEffectSo*>(asset)) OnHighOxygenPenaltyAdd(effect);
}

void WorldPenaltyController::OnRemovePenaltyEffect(const PenaltyEffect& effect) {
    const BaseTaskSideEffectSO* asset = AssetOf(effect);
    if (dynamic_cast<const LowOxygenTaskSideEffectSo*>(asset)) OnLowOxygenPenaltyRemove(effect);
    else if (dynamic_cast<const HighOxygenTaskSideEffectSo*>(asset)) OnHighOxygenPenaltyRemove(effect);
}

void WorldPenaltyController::OnLowOxygenPenaltyAdd(const PenaltyEffect&) { isLowOxygenActive = true; }
void WorldPenaltyController::OnHighOxygenPenaltyAdd(const PenaltyEffect&) { isHighOxygenActive = true; }

void WorldPenaltyController::OnLowOxygenPenaltyRemove(const PenaltyEffect& effect) {
    // Another effect of the same class keeps the state on.
    if (!HasSamePenaltyEffect(effect)) isLowOxygenActive = false;
}
void WorldPenaltyController::OnHighOxygenPenaltyRemove(const PenaltyEffect& effect) {
    if (!HasSamePenaltyEffect(effect)) isHighOxygenActive = false;
}

void WorldPenaltyController::OnLowOxygenRenderState() {
    CameraPenaltyController* camera = CameraPenaltyController::OnMainCamera();
    // With no controller on a main camera there is nothing to show, and the flag keeps its value
    // regardless.
    if (!camera) return;
    if (isLowOxygenActive.Get()) camera->OnLowOxygenAdd();
    else camera->OnLowOxygenRemove();
}

void WorldPenaltyController::OnHighOxygenRenderState() {
    CameraPenaltyController* camera = CameraPenaltyController::OnMainCamera();
    if (!camera) return;
    if (isHighOxygenActive.Get()) camera->OnHighOxygenAdd();
    else camera->OnHighOxygenRemove();
}
