#include "game/presentation/PlayerVisuals.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkedFields.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/VirtualCamera.h"

#include <algorithm>
#include <functional>

// ---- skin states

void PlayerSkinVisualsController::StateVisual::Reflect(engine::FieldVisitor& v) {
    v("State", State);
    v("Visual", Visual);
    v("outroTime", outroTime);
}

void PlayerSkinVisualsController::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("stateVisuals", stateVisuals);
}

PlayerSkinVisualsController::StateVisual* PlayerSkinVisualsController::visualOf(SkinVisualState state) {
    for (auto& entry : stateVisuals)
        if (entry.State == state) return &entry;
    return nullptr;
}

bool PlayerSkinVisualsController::IsFadingOut(SkinVisualState state) const {
    return std::any_of(outros.begin(), outros.end(), [&](const Outro& o) { return o.state == state; });
}

void PlayerSkinVisualsController::Spawned() {
    if (!HasStateAuthority()) OnCurrentStateChanged();
}

void PlayerSkinVisualsController::ActivateVisualState(SkinVisualState state) {
    if (state == SkinVisualState::None) {
        DeactivateAllStates();
        return;
    }
    if (IsValid() && HasStateAuthority()) CurrentState = state;
    show(state);
}

void PlayerSkinVisualsController::DeactivateAllStates() {
    if (IsValid() && HasStateAuthority()) CurrentState = SkinVisualState::None;
    if (shown != SkinVisualState::None) fadeOut(shown);
    shown = SkinVisualState::None;
}

void PlayerSkinVisualsController::OnCurrentStateChanged() {
    if (HasStateAuthority()) return; // the authority showed it when it recorded it
    SkinVisualState state = CurrentState.Get();
    if (state == SkinVisualState::None) {
        if (shown != SkinVisualState::None) fadeOut(shown);
        shown = SkinVisualState::None;
    } else {
        show(state);
    }
}

void PlayerSkinVisualsController::show(SkinVisualState state) {
    if (shown == state) {
        // Shown and not leaving: nothing to restart.
        if (!IsFadingOut(state)) return;
    } else if (shown != SkinVisualState::None) {
        fadeOut(shown);
    }
    std::erase_if(outros, [&](const Outro& o) { return o.state == state; });
    shown = state;
    if (StateVisual* entry = visualOf(state); entry && entry->Visual.IsAlive()) {
        // Off and on again plays the intro from the start.
        entry->Visual->SetActive(false);
        entry->Visual->SetActive(true);
    }
}

void PlayerSkinVisualsController::fadeOut(SkinVisualState state) {
    StateVisual* entry = visualOf(state);
    if (!entry || !entry->Visual.IsAlive()) return;
    if (entry->outroTime > 0) {
        if (!IsFadingOut(state)) outros.push_back({state, entry->outroTime});
    } else {
        entry->Visual->SetActive(false);
    }
}

void PlayerSkinVisualsController::Update() {
    float dt = engine::Time::deltaTime();
    for (auto it = outros.begin(); it != outros.end();) {
        it->remaining -= dt;
        if (it->remaining > 0) {
            ++it;
            continue;
        }
        if (StateVisual* entry = visualOf(it->state); entry && entry->Visual.IsAlive() && it->state != shown)
            entry->Visual->SetActive(false);
        it = outros.erase(it);
    }
}

// ---- follow camera

namespace {
struct FollowSlot {
    engine::Ref<PlayerCameraFollow> instance;
};
} // namespace

void PlayerCameraFollow::Reflect(engine::FieldVisitor& v) {
    v("camera", camera);
    v("brain", brain);
}

PlayerCameraFollow* PlayerCameraFollow::Instance() { return engine::WorldStatic<FollowSlot>().instance.Get(); }

void PlayerCameraFollow::OnEnable() { engine::WorldStatic<FollowSlot>().instance = this; }

void PlayerCameraFollow::OnDisable() {
    auto& slot = engine::WorldStatic<FollowSlot>();
    if (slot.instance.Get() == this) slot.instance = nullptr;
}

engine::render::VirtualCamera* PlayerCameraFollow::Camera() const {
    if (camera.IsAlive()) return camera.Get();
    return GetComponent<engine::render::VirtualCamera>();
}

engine::render::CameraBrain* PlayerCameraFollow::Brain() const {
    if (brain.IsAlive()) return brain.Get();
    engine::render::Camera* main = engine::render::Camera::main();
    return main ? main->GetComponent<engine::render::CameraBrain>() : nullptr;
}
