/*
 * Moves view state between scripted cameras and the local ape through the engine's callbacks. The
 * two virtual camera components look their camera up in Awake, and OnDisable later needs that
 * reference to write the yaw back to the ape. The local ape is looked up again at the point of use
 * instead of being stored, so it may appear late or be replaced.
 */
#include "game/player/CameraFollowHelpers.h"

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/input/CursorManager.h"
#include "game/player/PlayerController.h"

#include <cmath>
#include <string>

namespace Orvane::Player {

namespace {

using ::Player::PlayerController;

// Folds an angle into 0 up to but not including 360. fmod keeps the sign, so -30 stays -30 and
// becomes 330. A tiny negative can round up to exactly 360 when 360 is added, which is why the
// return tests for it again.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}

engine::render::VirtualCamera* TakeVirtualCamera(engine::Behaviour& self) {
    auto* camera = self.GetComponent<engine::render::VirtualCamera>();
    if (!camera)
        engine::Debug::LogError("CameraFollowPlayer found no virtual camera component on " + self.gameObject()->name(),
                              &self);
    return camera;
}

// The local ape's own camera carries on from where a scripted one looked, level.
void HandLookBack(engine::Behaviour& self, const engine::Ref<engine::render::VirtualCamera>& camera) {
    PlayerController* local = PlayerController::Local();
    // On disable the ape or the camera may already be gone, and then there is no look to hand
    // over.
    if (!local || !camera.IsAlive()) return;
    local->SetCameraLookRotation({0.0f, PitchYawOf(self.transform()->rotation()).y});
}

} // namespace

engine::Vector2 PitchYawOf(const engine::Quaternion& rotation) {
    engine::Vector3 euler = rotation.eulerAngles();
    return {Wrap360(euler.x), Wrap360(euler.y)};
}

// ---- CameraFollowPlayer

void CameraFollowPlayer::Awake() { virtualCamera = TakeVirtualCamera(*this); }

void CameraFollowPlayer::Start() { followLocalPlayer(); }

// Follows again whenever the target is dead, which covers an ape that appears after Start as well
// as one that is replaced.
void CameraFollowPlayer::Update() {
    engine::render::VirtualCamera* camera = virtualCamera.Get();
    if (camera && !camera->follow.IsAlive()) followLocalPlayer();
}

void CameraFollowPlayer::followLocalPlayer() {
    PlayerController* local = PlayerController::Local();
    engine::render::VirtualCamera* camera = virtualCamera.Get();
    if (!local || !camera) return;
    camera->follow = local->CameraHandle;
}

void CameraFollowPlayer::OnDisable() { HandLookBack(*this, virtualCamera); }

// ---- CameraSetRotationOnDisable

void CameraSetRotationOnDisable::Awake() { virtualCamera = TakeVirtualCamera(*this); }

void CameraSetRotationOnDisable::OnDisable() { HandLookBack(*this, virtualCamera); }

// ---- CameraLookRotationOverride

void CameraLookRotationOverride::OnEnable() {
    PlayerController* local = PlayerController::Local();
    if (!local) return;
    local->CameraLookRotationHasOverride = true;
    // The rotation is sampled once here, so turning this object later does not move the override.
    local->CameraLookRotationOverrideValue = PitchYawOf(transform()->rotation());
    wasOverrideActive = true;
}

void CameraLookRotationOverride::OnDisable() {
    PlayerController* local = PlayerController::Local();
    // The flag stays false when no ape existed on enable, so this does not clear an override that
    // this object did not set.
    if (!local || !wasOverrideActive) return;
    local->CameraLookRotationHasOverride = false;
    wasOverrideActive = false;
}

// ---- CameraHideCursorWhenEnabled

void CameraHideCursorWhenEnabled::OnEnable() {
    Input::CursorManager::SetCursorState(Input::CursorStateLayer::Game,
                                         Input::MouseCursorState::HiddenAndConfinedToWindow,
                                         Input::VirtualCursorState::Hidden);
}

void CameraHideCursorWhenEnabled::OnDisable() { Input::CursorManager::ResetCursorState(Input::CursorStateLayer::Game); }

// ---- FollowPlayer

void FollowPlayer::Update() {
    PlayerController* local = PlayerController::Local();
    // Without a local ape the object keeps its last pose.
    if (!local) return;
    engine::Transform* from = local->transform();
    transform()->SetPositionAndRotation(from->position(), from->rotation());
}

} // namespace Orvane::Player
