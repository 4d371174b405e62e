// The local player's look, the follow camera's place behind the ape with collision against
// the ship, hiding the ape when the camera comes too close, and the seat pose of the visuals.
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/kcc/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/rig/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "engine/render/Renderer.h"
#include "game/input/InputManager.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/player/CameraPenaltyController.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <typeinfo>

namespace Player {

// Turns one frame's input into the next look, with pitch in x and yaw in y, both in degrees. It
// touches no member state, so UpdateCamera has to store the result itself.
engine::Vector2 PlayerController::NextLook(engine::Vector2 look, engine::Vector2 input, bool gamepad, float deltaTime,
                                           float maxDown, float maxUp) {
    // Input and look have their axes crossed: vertical input turns into pitch with its sign
    // flipped, horizontal input into yaw. An input of (2, 3) gives a delta of (-3, 2), so pushing
    // up lowers the pitch, which means looking up.
    engine::Vector2 delta = std::abs(input.x) >= 0.01f || std::abs(input.y) >= 0.01f ? engine::Vector2{-input.y, input.x}
                                                                                      : input;
    // A held stick reports a rate and has to be scaled by the frame time; other input is added as
    // it comes.
    if (gamepad) delta = delta * deltaTime;
    // Upward limits are negative pitch. With maxUp 80 and maxDown 70 the pitch stays within -80 to
    // 70.
    float lower = std::clamp(-maxUp, -90.0f, 90.0f);
    // std::clamp is undefined when its low bound exceeds its high bound, so the upper limit is
    // raised to the lower one if the settings cross.
    float upper = std::max(std::clamp(maxDown, -90.0f, 90.0f), lower);
    float pitch = std::clamp(look.x + delta.x, lower, upper);
    float yaw = look.y + delta.y;
    // Wraps yaw into -180 up to but not including 180, so it can't grow without end: 190 becomes
    // -170, -190 becomes 170, and 180 itself becomes -180.
    yaw -= 360.0f * std::floor((yaw + 180.0f) / 360.0f);
    return {pitch, yaw};
}

void PlayerController::EnablePlayerRender(bool showRenderers) {
    for (const auto* list : {&renderers, &additionalRenderers})
        for (const auto& r : *list)
            if (r.IsAlive()) r->SetEnabled(showRenderers);
    for (const auto& image : additionalImageRenderers)
        if (image.IsAlive()) image->SetEnabled(showRenderers);
}

// Switching culling on changes nothing by itself; refreshCamera applies it the next time it places
// the camera.
void PlayerController::SetCameraBasedCullingEnabled(bool shouldCull) {
    cameraBasedCullingEnabled = shouldCull;
    if (shouldCull) return;
    // The renderers come back at once; the world images keep their last state.
    for (const auto* list : {&renderers, &additionalRenderers})
        for (const auto& r : *list)
            if (r.IsAlive()) r->SetEnabled(true);
}

// Null and already listed renderers are ignored, so one removal is enough however often a renderer
// was added.
void PlayerController::AddAdditionalRenderer(engine::render::Renderer* renderer) {
    if (renderer && std::none_of(additionalRenderers.begin(), additionalRenderers.end(),
                                 [&](const auto& r) { return r.Get() == renderer; }))
        additionalRenderers.emplace_back(renderer);
}

// The renderer keeps the enabled state it was last given; if it was hidden at the time, nothing
// here shows it again.
void PlayerController::RemoveAdditionalRenderer(engine::render::Renderer* renderer) {
    std::erase_if(additionalRenderers, [&](const auto& r) { return r.Get() == renderer; });
}

void PlayerController::AddAdditionalImageRenderer(engine::ui::Image* image) {
    if (image && std::none_of(additionalImageRenderers.begin(), additionalImageRenderers.end(),
                              [&](const auto& i) { return i.Get() == image; }))
        additionalImageRenderers.emplace_back(image);
}

void PlayerController::RemoveAdditionalImageRenderer(engine::ui::Image* image) {
    std::erase_if(additionalImageRenderers, [&](const auto& i) { return i.Get() == image; });
}

// Takes a world pose. UpdateCamera writes it again on each call while the flag is set, so the
// visuals hold their place even if the ape's root moves.
void PlayerController::SetLocalVisualTransformOverride(engine::Vector3 position, engine::Quaternion rotation) {
    if (!playerTransformModifier.IsAlive()) return;
    interactableTransformOverridePosition = position;
    interactableTransformOverrideRotation = rotation;
    isInteractableTransformOverrideApplied = true;
    playerTransformModifier->SetPositionAndRotation(position, rotation);
}

void PlayerController::ResetLocalVisualTransformOverride() {
    // UpdateCamera calls this in each frame without an active station, so the flag keeps it from
    // rewriting the local pose when no override was set.
    if (!isInteractableTransformOverrideApplied) return;
    isInteractableTransformOverrideApplied = false;
    if (playerTransformModifier.IsAlive()) {
        playerTransformModifier->SetLocalPositionAndRotation(engine::Vector3::zero, engine::Quaternion::identity);
    }
}

float PlayerController::getTargetCameraYOffset() const {
    return cameraPivotYPosition + (currentState ? currentState->CameraYOffset : 0.0f);
}

// Points from the handle to the pivot and is not normalised: its length is the distance between
// them. Zero means one of the two is gone.
engine::Vector3 PlayerController::getCameraDirection() const {
    if (!CameraPivot.IsAlive() || !CameraHandle.IsAlive()) return engine::Vector3::zero;
    return CameraPivot->position() - CameraHandle->position();
}

float PlayerController::cameraCastDistance() const {
    return targetCameraDistance * (currentState ? currentState->CameraDistanceMultiplier : 1.0f) *
           (IsStunned() ? stunnedCameraDistanceMultiplier : 1.0f);
}

void PlayerController::UpdateCamera(float deltaTime) {
    // The carry and override poses come before the authority check because they also apply to apes
    // that this client doesn't control.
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
    // An overridden look is stored as well, so when the override ends the player's input carries
    // on from that view instead of jumping back.
    renderCameraLookRotation = look;
    if (!CameraPivot.IsAlive()) return;
    CameraPivot->SetRotation(engine::Quaternion::Euler(look.x, look.y, 0));

    // Pivot height and distance, by the current state.
    engine::Vector3 local = CameraPivot->localPosition();
    // Closes a fixed share of the remaining gap per call: with 0.2, a height of 1 heading for 2
    // goes to 1.2, then 1.36.
    local.y += (getTargetCameraYOffset() - local.y) * engine::Mathf::Clamp01(CameraDistanceSmoothTime);
    CameraPivot->SetLocalPosition(local);
    // Runs before refreshCamera, which may shorten the result. The shortened value is where the
    // next call starts, so the camera eases back out once an obstacle is gone.
    currentCameraDistance = engine::Mathf::SmoothDamp(currentCameraDistance, cameraCastDistance(), cameraDampVelocity,
                                                      CameraDistanceSmoothTime, CameraDistanceMaxSpeed, deltaTime);

    if (currentState) currentState->OnRenderUpdate(deltaTime);

    Orvane::Core::IPlayerHands* hands = InteractController();
    Orvane::Core::IInteractable* station = hands ? hands->ActiveInteractable() : nullptr;
    if (station) {
        // A station with its own camera hides the ape unless the ape acts on it.
        bool show = station->ShouldRenderPlayer();
        // Must come before refreshCamera, whose culling may still hide an ape that the station
        // wants shown. When the station hides the ape, refreshCamera is skipped and the camera is
        // left where it is.
        EnablePlayerRender(show);
        if (show) refreshCamera();
    } else {
        ResetLocalVisualTransformOverride();
        refreshCamera();
    }

    if (debugLogSpeed && currentState)
        engine::Debug::Log("Current Speed for state: " + engine::detail::DemangledTypeName(typeid(*currentState)) + " is " +
                           std::to_string(CharacterMotor.IsAlive() ? CharacterMotor->Data().RealSpeed : 0.0f));
}

void PlayerController::refreshCamera() {
    engine::render::VirtualCamera* vcam = camera.Get();
    if (!vcam || !CameraHandle.IsAlive() || !CameraPivot.IsAlive()) return;
    engine::Vector3 h = CameraHandle->position();
    cameraRotation = CameraHandle->rotation();
    engine::Vector3 o = CameraPivot->position();
    // While carried, the cast origin is eased from the last one used. That one is stored on
    // uncarried frames too, so the easing starts from the latest pivot position.
    if (BeingCarryTrackingTransform.IsAlive())
        o = engine::Vector3::SmoothDamp(lastRaycastPosition, o, cameraVelocity, cameraSmoothTime,
                                        engine::Time::deltaTime());
    lastRaycastPosition = o;
    // With handle and pivot in the same place there is no direction to normalise or cast along.
    if (engine::Vector3::Distance(h, o) <= 0.001f) {
        cameraPosition = h;
    } else {
        engine::Vector3 direction = (h - o).normalized();
        float length = cameraCastDistance();
        using QTI = engine::physics::QueryTriggerInteraction;
        engine::physics::RaycastHit hit;
        // The wide sphere goes first and the small one is cast only if it finds nothing, so hit
        // belongs to whichever cast succeeded.
        bool blocked = engine::physics::Physics::SphereCast(o, cameraCollisionRadius, direction, hit, length,
                                                   cameraRaycastCollisionLayerMask.value, QTI::Ignore) ||
                       engine::physics::Physics::SphereCast(o, cameraSmallCollisionRadius, direction, hit, length,
                                                   cameraRaycastCollisionLayerMask.value, QTI::Ignore);
        // The second layer mask counts only when the handle itself sits inside one of its
        // colliders; things on those layers that merely cross the line of sight don't pull the
        // camera in.
        if (!blocked && engine::physics::Physics::OverlapSphereNonAlloc(h, cameraSmallCollisionRadius, colliderCache,
                                                               cameraCollisionLayerMask.value, QTI::Ignore) > 0)
            blocked = engine::physics::Physics::SphereCast(o, cameraSmallCollisionRadius, direction, hit, length,
                                                  cameraCollisionLayerMask.value, QTI::Ignore);
        if (blocked) {
            // Leaves room for the wide sphere and an extra margin: a hit at 2.0 with radius 0.2
            // and margin 0.1 allows 1.7. The floor of 0.01 keeps the camera from passing behind
            // the pivot.
            float free = std::max(hit.distance - cameraCollisionRadius - cameraAdditionalDistance, 0.01f);
            // A hit can shorten the distance but never lengthen it; growing back is left to the
            // easing in UpdateCamera.
            currentCameraDistance = std::min(currentCameraDistance, free);
        }
        // The handle supplies just the direction here; how far out the camera sits comes from
        // currentCameraDistance.
        cameraPosition = o + direction * currentCameraDistance;
    }
    vcam->transform()->SetPositionAndRotation(cameraPosition, cameraRotation);
    // Judged on the distance after collision, so a wall behind the ape can hide it. At exactly 1.5
    // it is already hidden.
    if (cameraBasedCullingEnabled) EnablePlayerRender(currentCameraDistance > 1.5f);
}

} // namespace Player

namespace Player {

void PlayerController::DownIfNotSeated() {
    if (Orvane::Player::PlayerVitalsController* vitals = VitalsController.Get()) vitals->Rpc_DownPlayerIfNotSeated();
}

// False means no effects controller was found and nothing was switched off.
bool PlayerController::DisableCameraEffects() {
    CameraPenaltyController* effects = CameraPenaltyController::OnMainCamera();
    if (!effects) return false;
    effects->SetCameraEffectsEnabled(false);
    return true;
}

} // namespace Player
