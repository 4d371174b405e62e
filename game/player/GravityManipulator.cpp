/*
 * Sets a gravity multiplier on the local player and takes it back, using two flags: one marks a
 * request that Update retries until a local player exists, the other an applied scale that Remove
 * has to undo.
 */
#include "game/player/GravityManipulator.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "game/player/PlayerController.h"

namespace Orvane::Player {

void GravityManipulator::Apply() {
    auto* local = ::Player::PlayerController::Local();
    waitingForApe = !local;
    if (!local) return;
    local->SetGlobalGravityMultiplier(gravityMultiplier);
    hasDisabledGravity = true;
}

void GravityManipulator::Update() {
    if (waitingForApe && ::Player::PlayerController::Local()) Apply();
}

void GravityManipulator::Remove() {
    // A request still waiting is dropped even when there is no ape to restore.
    waitingForApe = false;
    auto* local = ::Player::PlayerController::Local();
    // Disabling and destroying both lead here; once the scale is undone, the flag makes a further
    // call do nothing.
    if (!hasDisabledGravity || !local) return;
    local->SetGlobalGravityMultiplier(1.0f);
    hasDisabledGravity = false;
}

void GravityManipulator::Awake() {
    if (applyOnAwake) Apply();
}

void GravityManipulator::OnEnable() {
    if (!applyOnAwake) Apply();
}

void GravityManipulator::OnDisable() { Remove(); }

void GravityManipulator::OnDestroy() { Remove(); }

void GravityManipulator::Reflect(engine::FieldVisitor& v) {
    v("applyOnAwake", applyOnAwake);
    v("gravityMultiplier", gravityMultiplier);
}

} // namespace Orvane::Player
