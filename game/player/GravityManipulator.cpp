#include "game/player/GravityManipulator.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/player/PlayerController.h"

void GravityManipulator::Apply() {
    auto* local = Player::PlayerController::Local();
    if (!local) {
        engine::Debug::LogWarning("Local PlayerController not found! Cannot enable gravity from " + gameObject()->name(), this);
        return;
    }
    local->SetGlobalGravityMultiplier(gravityMultiplier);
    hasDisabledGravity = true;
}

void GravityManipulator::Remove() {
    auto* local = Player::PlayerController::Local();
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
