/*
 * Shakes the main camera on behalf of preset events, proximity zones and direct callers, which all
 * go through one controller. Start looks for a rig brain: with one, shakes set the noise gains of
 * the virtual cameras it makes live; without one, or while none is live, a timed shake moves the
 * controller's own transform. At most one timed shake runs, as a coroutine that waits, fades and
 * cleans up after itself. Timed shakes and the continuous rumble share the list of cameras given
 * noise, so the last one to write an amplitude wins.
 */
#include "game/presentation/CameraShake.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/CameraNoise.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/core/MissionInterfaces.h"

#include <algorithm>

namespace Orvane::Presentation {

void CameraShakeFxConfig::Reflect(engine::FieldVisitor& v) {
    v("Global", Global);
    v("ShakeTime", ShakeTime);
    v("Intensity", Intensity);
    v("ImpactDistance", ImpactDistance);
    v("ImpactDelay", ImpactDelay);
}

// ---- shake controller

CameraShakeEffectController* CameraShakeEffectController::OnMainCamera() {
    engine::render::Camera* camera = engine::render::Camera::main();
    return camera ? camera->gameObject()->GetComponent<CameraShakeEffectController>() : nullptr;
}

float CameraShakeEffectController::IntensityAt(float intensity, engine::Vector3 location, float impactDistance, bool global) {
    if (global) return intensity;
    // The local ape is reached through the crew interface; it is a component on the avatar.
    auto* ape = dynamic_cast<engine::Component*>(Orvane::Core::IMissionCrewMember::Local());
    if (!ape || impactDistance <= 0) return 0.0f;
    float d = engine::Vector3::Distance(ape->transform()->position(), location);
    // Linear falloff: intensity 1 with an impact distance of 3 gives 0.5 at 1.5 units. The max
    // keeps the strength at 0, not negative, beyond the distance.
    return intensity * std::max(impactDistance - d, 0.0f) / impactDistance;
}

void CameraShakeEffectController::Start() {
    brain = gameObject()->GetComponent<engine::render::CameraBrain>();
    useRig = brain.IsSet();
    if (useRig && !noiseProfile)
        throw engine::InvalidOperationException(
            "CameraShakeEffectController: the noise profile is not assigned. Assign a valid noise profile.");
    if (!useRig) {
        originalPosition = transform()->localPosition();
        hasOriginalPosition = true;
    }
}

void CameraShakeEffectController::StartShake(float duration, float intensity, float delay) {
    if (shakeRoutine) {
        // A stopped coroutine never reaches its own cleanup, so the flag is cleared here; left
        // set, it would make noiseShake return at once and block a transform shake.
        isShaking = false;
        StopCoroutine(shakeRoutine);
        shakeRoutine = {};
    }
    engine::render::CameraBrain* b = brain.Get();
    if (useRig && b && b->liveVirtualCamera()) {
        shakeRoutine = StartCoroutine(noiseShake(duration, intensity, delay));
    } else if (!isShaking) {
        shakeRoutine = StartCoroutine(transformShake(duration, intensity, delay));
    }
}

void CameraShakeEffectController::StartShake(float duration, float intensity, engine::Vector3 location, float impactDistance,
                                             bool global, float delay) {
    // The strength is fixed at this moment; the ape moving during the delay or the shake does not
    // change it.
    StartShake(duration, IntensityAt(intensity, location, impactDistance, global), delay);
}

engine::Routine CameraShakeEffectController::noiseShake(float duration, float intensity, float delay) {
    if (isShaking) co_return;
    noiseCameras.clear();
    isShaking = true;
    float elapsed = 0;
    while (true) {
        // Checked before the fade is computed, so a duration of 0 ends here and never reaches the
        // division.
        if (elapsed >= duration + delay) {
            restoreNoise();
            // Forgetting the handle keeps the next StartShake from stopping a coroutine that has
            // already finished.
            shakeRoutine = {};
            isShaking = false;
            co_return;
        }
        if (elapsed >= delay) {
            // Asked again every frame, because the brain may switch cameras in mid-shake; the new
            // one joins and shakes along with the earlier ones.
            addLiveCamera();
            // With a duration of 0.5 and a delay of 0.2, an elapsed time of 0.45 gives a fade of 1
            // - 0.25 / 0.5 = 0.5.
            float fade = 1.0f - (elapsed - delay) / duration;
            for (const auto& camera : noiseCameras)
                if (auto* noise = camera ? camera->gameObject()->GetComponent<engine::render::CameraNoise>() : nullptr)
                    noise->amplitudeGain = fade * intensity * baseAmplitudeGain;
        }
        co_yield nullptr;
        elapsed += engine::Time::deltaTime();
    }
}

engine::Routine CameraShakeEffectController::transformShake(float duration, float intensity, float delay) {
    // With a brain but no live camera the rest position was never taken: take it now.
    if (!hasOriginalPosition) {
        originalPosition = transform()->localPosition();
        hasOriginalPosition = true;
    }
    isShaking = true;
    float elapsed = 0;
    while (true) {
        if (elapsed >= duration + delay) {
            transform()->SetLocalPosition(originalPosition);
            isShaking = false;
            co_return;
        }
        if (elapsed >= delay) {
            float fade = 1.0f - (elapsed - delay) / duration;
            float s = intensity * fade;
            float rx = engine::Random::Range(-1.0f, 1.0f);
            float ry = engine::Random::Range(-1.0f, 1.0f);
            // Offsets from the rest position, not the current one, so the random steps do not add
            // up to a drift. Depth stays unchanged.
            transform()->SetLocalPosition(originalPosition + engine::Vector3{rx * intensity * s, ry * intensity * s, 0});
        }
        co_yield nullptr;
        elapsed += engine::Time::deltaTime();
    }
}

void CameraShakeEffectController::SetLiveShakeIntensity(float intensity) {
    engine::render::CameraBrain* b = brain.Get();
    if (!useRig || !b || !b->liveVirtualCamera()) return;
    addLiveCamera();
    // Writes to all the remembered cameras, not just the live one, so an intensity of 0 also
    // quiets those that were live earlier.
    for (const auto& camera : noiseCameras)
        if (auto* noise = camera ? camera->gameObject()->GetComponent<engine::render::CameraNoise>() : nullptr) {
            noise->amplitudeGain = baseAmplitudeGain * intensity;
            noise->frequencyGain = baseFrequencyGain;
        }
}

// Remembers the live camera once and, when it is new, gives every listed camera the profile and
// base frequency, adding a noise component where there is none. The amplitude is left to the
// caller.
void CameraShakeEffectController::addLiveCamera() {
    engine::render::CameraBrain* b = brain.Get();
    engine::render::VirtualCamera* live = b ? b->liveVirtualCamera() : nullptr;
    if (!live) return;
    if (std::any_of(noiseCameras.begin(), noiseCameras.end(), [live](const auto& c) { return c.Get() == live; })) return;
    noiseCameras.emplace_back(live);
    for (const auto& camera : noiseCameras) {
        if (!camera) continue;
        auto* noise = camera->gameObject()->GetComponent<engine::render::CameraNoise>();
        if (!noise) noise = camera->gameObject()->AddComponent<engine::render::CameraNoise>();
        noise->noiseProfile = noiseProfile;
        noise->frequencyGain = baseFrequencyGain;
    }
}

// Puts the noise to rest with no profile and zero gains, not with values saved from before the
// shake. The component stays on the camera.
void CameraShakeEffectController::restoreNoise() {
    for (const auto& camera : noiseCameras)
        if (auto* noise = camera ? camera->gameObject()->GetComponent<engine::render::CameraNoise>() : nullptr) {
            noise->noiseProfile = nullptr;
            noise->amplitudeGain = 0;
            noise->frequencyGain = 0;
        }
}

void CameraShakeEffectController::OnDisable() {
    if (useRig) {
        // Only a timed shake sets isShaking, so a continuous rumble is not silenced here; its zone
        // does that.
        if (isShaking) restoreNoise();
    } else if (isShaking) {
        transform()->SetLocalPosition(originalPosition);
    }
    isShaking = false;
}

void CameraShakeEffectController::Reflect(engine::FieldVisitor& v) {
    v("noiseProfile", noiseProfile);
    v("baseAmplitudeGain", baseAmplitudeGain);
    v("baseFrequencyGain", baseFrequencyGain);
}

// ---- shake event

void CameraShakeFxEvent::OnEnable() {
    // Runs on every enable, so switching the object off and on plays the preset again.
    if (playOnAwakeConfig) DoShake(playOnAwakeConfig.Get());
}

void CameraShakeFxEvent::DoShake(CameraShakeFxConfig* config) {
    if (!config) return;
    if (config->ImpactDelay > 0)
        StartCoroutine(delayedShake(config));
    else
        shakeNow(*config);
}

// Holds the preset in a Ref of its own, since the coroutine outlives the call, and checks it again
// after the wait.
engine::Routine CameraShakeFxEvent::delayedShake(engine::Ref<CameraShakeFxConfig> config) {
    co_yield engine::WaitForSeconds(config ? config->ImpactDelay : 0.0f);
    if (config) shakeNow(*config);
}

// Reads the position when the shake starts, so an object that moved during the delay shakes from
// its new place. The delay passed on is 0 because DoShake has already dealt with it.
void CameraShakeFxEvent::shakeNow(const CameraShakeFxConfig& config) {
    if (auto* controller = CameraShakeEffectController::OnMainCamera())
        controller->StartShake(config.ShakeTime, config.Intensity, transform()->position(), config.ImpactDistance,
                               config.Global, 0.0f);
}

void CameraShakeFxEvent::Reflect(engine::FieldVisitor& v) { v("playOnAwakeConfig", playOnAwakeConfig); }

// ---- proximity zone

void ProximityShakeZone::Start() {
    engine::render::Camera* camera = engine::render::Camera::main();
    if (!camera) {
        engine::Debug::LogWarning("No main camera found.", this);
        SetEnabled(false);
        return;
    }
    auto* controller = camera->gameObject()->GetComponent<CameraShakeEffectController>();
    if (!controller) {
        engine::Debug::LogWarning("CameraShakeEffectController not found on the main camera.", this);
        SetEnabled(false);
        return;
    }
    // Both references are taken once; Update and Falloff do not look for the main camera again.
    shakeController = controller;
    cameraTransform = camera->transform();
}

float ProximityShakeZone::Falloff() const {
    if (!cameraTransform || impactRadius <= 0) return 0.0f;
    float d = engine::Vector3::Distance(transform()->position(), cameraTransform->position());
    // With a radius of 10, a camera 4 units away gets 0.6.
    return engine::Mathf::Clamp01(1.0f - d / impactRadius);
}

void ProximityShakeZone::Update() {
    CameraShakeEffectController* controller = shakeController.Get();
    if (!controller) return;
    // The rumble is sent even at 0, so that it dies down once the camera leaves the radius. Timed
    // shakes are sent only above 0; after leaving, the last one plays out its half second.
    float f = Falloff();
    if (continuousRumble)
        controller->SetLiveShakeIntensity(maxShakeIntensity * f);
    else if (f > 0)
        controller->StartShake(0.5f, maxShakeIntensity * f, 0.0f);
}

void ProximityShakeZone::OnDisable() {
    // A rumble amplitude holds until it is overwritten, so it must be zeroed here; a timed shake
    // ends by itself.
    if (continuousRumble)
        if (auto* controller = shakeController.Get()) controller->SetLiveShakeIntensity(0.0f);
}

void ProximityShakeZone::Reflect(engine::FieldVisitor& v) {
    v("maxShakeIntensity", maxShakeIntensity);
    v("impactRadius", impactRadius);
    v("continuousRumble", continuousRumble);
}

} // namespace Orvane::Presentation
