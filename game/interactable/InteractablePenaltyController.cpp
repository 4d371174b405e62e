/*
 * Turns penalty effects added to or taken off a station into two networked flags, and changes of
 * those flags into designer events. The add and remove hooks look at the class of the effect's
 * asset to pick a flag. The render callbacks bound in the flags' declarations then read the flag
 * and invoke the matching event list.
 */
#include "game/interactable/InteractablePenaltyController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/mission/TaskSideEffects.h"

#include <typeinfo>

namespace Orvane::Interactable {

void InteractablePenaltyController::Spawned() {
    BasePenaltyController::Spawned();
    // The display is optional, so a station without one skips this; the camera is looked up at
    // spawn.
    if (auto* canvas = Canvas.Get()) canvas->SetWorldCamera(engine::render::Camera::main());
}

void InteractablePenaltyController::Reflect(engine::FieldVisitor& v) {
    v("Canvas", Canvas);
    v("OnIsLockoutActive", OnIsLockoutActive);
    v("OnIsLockoutInactive", OnIsLockoutInactive);
    v("OnIsBrokenActive", OnIsBrokenActive);
    v("OnIsBrokenInactive", OnIsBrokenInactive);
}

void InteractablePenaltyController::OnAddPenaltyEffect(const PenaltyEffect& effect) {
    BaseTaskSideEffectSO* asset = AssetOf(effect);
    if (!asset) return;
    // typeid matches the exact class, so a class derived from LockoutTaskSideEffectSo would not
    // set the flag.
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
