#include "game/interactable/InteractablePenaltyController.h"

#include "game/managers/TaskSideEffects.h"

#include <typeinfo>

namespace Orvane::Interactable {

void InteractablePenaltyController::OnAddPenaltyEffect(const PenaltyEffect& effect) {
    BaseTaskSideEffectSO* asset = AssetOf(effect);
    if (!asset) return;
    if (typeid(*asset) == typeid(LockoutTaskSideEffectSo)) isLockoutActive = true;
    if (typeid(*asset) == typeid(BrokenTaskSideEffectSo)) isBrokenActive = true;
}

void InteractablePenaltyController::OnRemovePenaltyEffect(const PenaltyEffect& effect) {
    BaseTaskSideEffectSO* asset = AssetOf(effect);
    // Another effect of the same class keeps the state on.
    if (!asset || HasSamePenaltyEffect(effect)) return;
    if (typeid(*asset) == typeid(LockoutTaskSideEffectSo)) isLockoutActive = false;
    if (typeid(*asset) == typeid(BrokenTaskSideEffectSo)) isBrokenActive = false;
}

void InteractablePenaltyController::OnLockoutRenderState() {
    if (isLockoutActive.Get()) OnIsLockoutActive.Invoke();
    else OnIsLockoutInactive.Invoke();
}

void InteractablePenaltyController::OnBrokenRenderState() {
    if (isBrokenActive.Get()) OnIsBrokenActive.Invoke();
    else OnIsBrokenInactive.Invoke();
}

} // namespace Orvane::Interactable
