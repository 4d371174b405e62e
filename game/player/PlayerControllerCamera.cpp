// The local player's look, the follow camera's place behind the ape with collision against
// the ship, hiding the ape when the camera comes too close, and the seat pose of the visuals.
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/input/InputManager.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Player {

engine::Vector2 PlayerController::NextLook(engine::Vector2 look, engine::Vector2 input, bool gamepad, float deltaTime,
                                           float maxDown, float maxUp) {
    engine::Vector2 delta = std::abs(input.x) >= 0.01f || std::abs(input.y) >= 0.01f ? engine::Vector2{-input.y, input.x}
                                                                                      : input;
    if (gamepad) delta = delta * deltaTime;
    float lower = std::clamp(-maxUp, -90.0f, 90.0f);
    float upper = std::max(std::clamp(maxDown, -90.0f, 90.0f), lower);
    float pitch = std::clamp(look.x + delta.x, lower, upper);
    float yaw = look.y + delta.y;
    yaw -= 360.0f * std::floor((yaw + 180.0f) / 360.0f);
    return {pitch, yaw};
}

void PlayerController::EnablePlayerRender(bool showRenderers) {
    for (const auto* list : {&renderers, &additionalRenderers})
        for (const auto& r : *list)
            if (r.IsAlive()) r->SetEnabled(showRenderers);
}

void PlayerController::SetCameraBasedCullingEnabled(bool shouldCull) {
    cameraBasedCullingEnabled = shouldCull;
    if (!shouldCull) EnablePlayerRender(true);
}

void PlayerController::AddAdditionalRenderer(engine::render::Renderer* renderer) {
    if (renderer && std::none_of(additionalRenderers.begin(), additionalRenderers.end(),
                                 [&](const auto& r) { return r.Get() == renderer; }))
        additionalRenderers.emplace_back(renderer);
}

void PlayerController::RemoveAdditionalRenderer(engine::render::Renderer* renderer) {
    std::erase_if(additionalRenderers, [&](const auto& r) { return r.Get() == renderer; });
}

void PlayerController::SetLocalVisualTransformOverride(engine::Vector3 position, engine::Quaternion rotation) {
    if (!playerTransformModifier.IsAlive()) return;
    interactableTransformOverridePosition = position;
    interactableTransformOverrideRotation = rotation;
    isInteractableTransformOverrideApplied = true;
    playerTransformModifier->SetPositionAndRotation(position, rotation);
}

void PlayerController::ResetLocalVisualTransformOverride() {
    if (!isInteractableTransformOverrideApplied) return;
    isInteractableTransformOverrideApplied = false;
    if (playerTransformModifier.IsAlive()) {
        playerTransformModifier->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
    }
}

void PlayerController::UpdateCamera(float deltaTime) {
    if (BeingCarryTrackingTransform.IsAlive()) setCarryPosition(true);
    if (isInteractableTransformOverrideApplied && playerTransformModifier.IsAlive())
        playerTransformModifier->SetPositionAndRotation(interactableTransformOverridePosition,
                                                        interactableTransformOverrideRotation);
    if (!IsValid() || !HasInputAuthority()) return;

    // Look.
    engine::Vector2 look;
    if (CameraLookRotationHasOverride.Get()) {
        look = CameraLookRotationOverrideValue.Get();
    } else {
        engine::Vector2 input;
        auto* maps = Orvane::Input::InputManager::Maps();
        if (maps && maps->Player.Look) input = maps->Player.Look->ReadValue<engine::Vector2>();
        look = NextLook(renderCameraLookRotation, input, Orvane::Input::InputManager::CurrentDeviceTypeIsGamepad(),
                        deltaTime, MaxCameraDownAngle, MaxCameraUpAngle);
    }
    renderCameraLookRotation = look;
    if (!CameraPivot.IsAlive()) return;
    CameraPivot->SetRotation(engine::Quaternion::Euler(look.x, look.y, 0));

    // Pivot height and distance, by the current state.
    float yTarget = cameraPivotYPosition + (currentState ? currentState->CameraYOffset : 0.0f);
    engine::Vector3 local = CameraPivot->localPosition();
    local.y += (yTarget - local.y) * engine::Mathf::Clamp01(CameraDistanceSmoothTime);
    CameraPivot->SetLocalPosition(local);
    float target = targetCameraDistance * (currentState ? currentState->CameraDistanceMultiplier : 1.0f) *
                   (IsStunned() ? stunnedCameraDistanceMultiplier : 1.0f);
    currentCameraDistance = engine::Mathf::SmoothDamp(currentCameraDistance, target, cameraDampVelocity,
                                                      CameraDistanceSmoothTime, CameraDistanceMaxSpeed, deltaTime);

    Orvane::Interactable::IInteractable* station = InteractController() ? InteractController()->ActiveInteractable() : nullptr;
    if (!station) {
        ResetLocalVisualTransformOverride();
        refreshCamera();
    }
}

void PlayerController::refreshCamera() {
    if (!CameraHandle.IsAlive() || !CameraPivot.IsAlive()) return;
    engine::Vector3 h = CameraHandle->position();
    cameraRotation = CameraHandle->rotation();
    engine::Vector3 o = CameraPivot->position();
    lastRaycastPosition = o;
    if (engine::Vector3::Distance(h, o) <= 0.001f) {
        cameraPosition = h;
    } else {
        engine::Vector3 direction = (h - o).normalized();
        float length = targetCameraDistance * (currentState ? currentState->CameraDistanceMultiplier : 1.0f) *
                       (IsStunned() ? stunnedCameraDistanceMultiplier : 1.0f);
        using QTI = engine::QueryTriggerInteraction;
        engine::RaycastHit hit;
        bool blocked = engine::Physics::SphereCast(o, cameraCollisionRadius, direction, hit, length,
                                                   cameraRaycastCollisionLayerMask.value, QTI::Ignore) ||
                       engine::Physics::SphereCast(o, cameraSmallCollisionRadius, direction, hit, length,
                                                   cameraRaycastCollisionLayerMask.value, QTI::Ignore);
        if (!blocked) {
            std::array<engine::Collider*, 1> cache{};
            if (engine::Physics::OverlapSphereNonAlloc(h, cameraSmallCollisionRadius, cache, cameraCollisionLayerMask.value,
                                                       QTI::Ignore) > 0)
                blocked = engine::Physics::SphereCast(o, cameraSmallCollisionRadius, direction, hit, length,
                                                      cameraCollisionLayerMask.value, QTI::Ignore);
        }
        if (blocked) {
            float free = std::max(hit.distance - cameraCollisionRadius - cameraAdditionalDistance, 0.01f);
            currentCameraDistance = std::min(currentCameraDistance, free);
        }
        cameraPosition = o + direction * currentCameraDistance;
    }
    if (auto* cam = apeCamera.Get()) cam->transform()->SetPositionAndRotation(cameraPosition, cameraRotation);
    if (cameraBasedCullingEnabled) EnablePlayerRender(currentCameraDistance > 1.5f);
}

} // namespace Player

namespace Player {

void PlayerController::DownIfNotSeated() {
    if (PlayerVitalsController* vitals = VitalsController.Get()) vitals->Rpc_DownPlayerIfNotSeated();
}

bool PlayerController::DisableCameraEffects() {
    CameraPenaltyController* effects = CameraPenaltyController::OnMainCamera();
    if (!effects) return false;
    effects->SetCameraEffectsEnabled(false);
    return true;
}

} // namespace Player
