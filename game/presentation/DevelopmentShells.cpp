/*
 * Hands each component's set-up fields to a field visitor under fixed string names, so a visitor
 * can reach them without knowing the type. Only the animation controller acts at run time: on
 * waking it passes two floats to its animator. The names are separate from the C++ members, so
 * renaming a member alone leaves what visitors see unchanged.
 */
#include "game/presentation/DevelopmentShells.h"

#include "engine/core/EventListFields.h"
#include "engine/render/Camera.h"
#include "engine/render/animation/Animator.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/VirtualCamera.h"

namespace Orvane::Presentation {

void DebugAnimationController::Reflect(engine::FieldVisitor& v) { v("animator", animator); }

void DebugAnimationController::Awake() {
    engine::render::Animator* a = animator.Get();
    // An unassigned or destroyed animator is left alone, and nothing tries again later.
    if (!a) return;
    a->SetFloat("MotionSpeed", 1.0f);
    a->SetFloat("Speed", 1.0f);
}

void RecorderBasedEnabler::Reflect(engine::FieldVisitor& v) {
    v("enableWhileRecording", enableWhileRecording);
    v("enableWhileNotRecording", enableWhileNotRecording);
    v("onRecordingStarted", onRecordingStarted);
    v("onRecordingStopped", onRecordingStopped);
}

void RecorderBrainController::Reflect(engine::FieldVisitor& v) {
    v("brain", brain);
    v("camera", camera);
}

void RecorderCameraController::Reflect(engine::FieldVisitor& v) {
    v("virtualCamera", virtualCamera);
    v("lookAtPlayer", lookAtPlayer);
    v("followPlayer", followPlayer);
}

void RecorderSessionController::ChannelCameraTag::Reflect(engine::FieldVisitor& v) {
    v("channel", channel);
    v("cameraTag", cameraTag);
}

void RecorderSessionController::Reflect(engine::FieldVisitor& v) {
    v("brainTemplate", brainTemplate);
    v("channelCameraTags", channelCameraTags);
}

} // namespace Orvane::Presentation
