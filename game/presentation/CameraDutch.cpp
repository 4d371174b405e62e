/*
 * Rolls the player's camera towards an angle that triggers in the scene request. A trigger hands
 * its angle to the singleton controller, which only stores it; LateUpdate then eases the current
 * angle towards it and writes the result on top of the rest rotation taken in OnAwake. Each
 * trigger remembers whether it applied an angle, so one that never did cannot clear another's.
 */
#include "game/presentation/CameraDutch.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/rig/VirtualCamera.h"

#include <cmath>

// ---- controller

namespace Orvane::Presentation {

void CameraDutchEffectController::OnAwake() {
    virtualCamera = gameObject()->GetComponent<engine::render::VirtualCamera>();
    if (!virtualCamera) {
        engine::Debug::LogError("CameraDutchEffectController on " + gameObject()->name() +
                                    " needs a virtual camera component on its object.",
                                this);
        SetEnabled(false);
        return;
    }
    originalRotation = transform()->localRotation();
}

void CameraDutchEffectController::SetDutchAngle(float angle) {
    targetDutchAngle = angle;
    // Outside preview the preview angle follows the target, so switching preview on starts from
    // the angle in force. During preview LateUpdate overwrites the target while playing.
    if (!enablePreview) previewDutchAngle = lastPreviewAngle = angle;
}

// Scales by the cosine of the compass direction: an angle of 15 gives 15 at yaw 0, 7.5 at yaw 60
// and -15 at yaw 180. Looking straight up or down leaves no flat direction, and yaw counts as 0.
float CameraDutchEffectController::RollFor(float angle, engine::Vector3 forward) {
    engine::Vector3 flat = engine::Vector3::ProjectOnPlane(forward, engine::Vector3::up);
    float yaw = flat.magnitude() > 0 ? engine::Vector3::SignedAngle(engine::Vector3::forward, flat, engine::Vector3::up) : 0.0f;
    return angle * std::cos(yaw * engine::Mathf::Deg2Rad);
}

void CameraDutchEffectController::LateUpdate() {
    if (enablePreview && engine::Application::isPlaying()) targetDutchAngle = previewDutchAngle;
    float delta = engine::Mathf::DeltaAngle(currentDutchAngle, targetDutchAngle);
    // Closes a share of the remaining gap: speed 2 and a 0.02 s frame give 4 percent. The clamp
    // keeps a long frame from overshooting the target.
    currentDutchAngle += delta * engine::Mathf::Clamp01(transitionSpeed * engine::Time::deltaTime());
    if (!virtualCamera) return;
    engine::Vector3 euler = transform()->localEulerAngles();
    // The base z comes from the stored rest rotation; reading back the current z would add the
    // roll again every frame.
    float z0 = originalRotation.eulerAngles().z;
    transform()->SetLocalEulerAngles({euler.x, euler.y, z0 + RollFor(currentDutchAngle, transform()->forward())});
}

void CameraDutchEffectController::OnDisable() {
    // Without a virtual camera OnAwake never took the rest rotation, so there is nothing to put
    // back.
    if (virtualCamera) transform()->SetLocalRotation(originalRotation);
    currentDutchAngle = targetDutchAngle = 0;
}

void CameraDutchEffectController::Reflect(engine::FieldVisitor& v) {
    v("transitionSpeed", transitionSpeed);
    v("enablePreview", enablePreview);
    v("previewDutchAngle", previewDutchAngle);
}

// ---- trigger

void DutchAngleTrigger::TriggerDutchAngle() {
    CameraDutchEffectController* controller = CameraDutchEffectController::Instance();
    if (!controller) {
        engine::Debug::LogWarning("CameraDutchEffectController not found! Cannot apply dutch angle from " + gameObject()->name(),
                                  this);
        return;
    }
    controller->SetDutchAngle(dutchAngle);
    hasAppliedAngle = true;
}

void DutchAngleTrigger::TriggerClearDutchAngle() {
    CameraDutchEffectController* controller = CameraDutchEffectController::Instance();
    // The flag makes a second clear harmless, as when OnDestroy follows OnDisable.
    if (!hasAppliedAngle || !controller) return;
    controller->ClearDutchAngle();
    hasAppliedAngle = false;
}

void DutchAngleTrigger::SetAndApplyDutchAngle(float angle) {
    dutchAngle = engine::Mathf::Clamp(angle, -kMaxDutchAngle, kMaxDutchAngle);
    TriggerDutchAngle();
}

void DutchAngleTrigger::Awake() {
    // With applyOnAwake the angle is not applied again on a later enable, even though OnDisable
    // cleared it.
    if (applyOnAwake) TriggerDutchAngle();
}

void DutchAngleTrigger::OnEnable() {
    if (!applyOnAwake) TriggerDutchAngle();
}

void DutchAngleTrigger::OnDisable() { TriggerClearDutchAngle(); }

void DutchAngleTrigger::OnDestroy() { TriggerClearDutchAngle(); }

void DutchAngleTrigger::Reflect(engine::FieldVisitor& v) {
    v("dutchAngle", dutchAngle);
    v("applyOnAwake", applyOnAwake);
}

} // namespace Orvane::Presentation
