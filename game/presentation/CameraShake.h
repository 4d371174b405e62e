#pragma once
// Timed shakes of the player's camera. The controller sits on the main camera: with a rig
// brain there it drives the noise of the brain's live virtual camera, otherwise it offsets the
// camera object itself. A shake waits `delay` seconds, then fades from full strength to 0 over
// `duration` seconds; starting another shake cuts the running one without restoring it.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {
class Transform;
}
namespace engine::render {
class CameraBrain;
class NoiseProfile;
class VirtualCamera;
} // namespace engine::render

namespace Orvane::Presentation {

// A shake preset.
class CameraShakeFxConfig : public engine::Asset {
    ENGINE_ASSET(CameraShakeFxConfig)
public:
    // False: the strength falls off with the local ape's distance; true: full strength everywhere.
    bool Global = false;
    float ShakeTime = 0.5f;
    float Intensity = 1.0f;
    float ImpactDistance = 3.0f;
    float ImpactDelay = 0.0f;
    void Reflect(engine::FieldVisitor& v) override;
};

class CameraShakeEffectController : public engine::Behaviour {
    ENGINE_COMPONENT(CameraShakeEffectController)
public:
    // Put on the rig cameras while they shake; required when the rig is present.
    engine::Ref<engine::render::NoiseProfile> noiseProfile;
    float baseAmplitudeGain = 1.0f;
    float baseFrequencyGain = 1.0f;

    // The main camera's controller, or none.
    static CameraShakeEffectController* OnMainCamera();
    // Scales the strength by what is left of impactDistance at the local ape's distance from
    // `location` (unless global); without a local ape or a positive distance the strength is 0.
    static float IntensityAt(float intensity, engine::Vector3 location, float impactDistance, bool global);

    void StartShake(float duration, float intensity, float delay);
    void StartShake(float duration, float intensity, engine::Vector3 location, float impactDistance, bool global,
                    float delay);
    // A continuous noise amplitude on the rig cameras (rig mode only). A timed shake overrides
    // it and ends by restoring the noise.
    void SetLiveShakeIntensity(float intensity);

    bool IsShaking() const { return isShaking; }
    bool UsesRig() const { return useRig; }
    engine::Vector3 OriginalPosition() const { return originalPosition; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine noiseShake(float duration, float intensity, float delay);
    engine::Routine transformShake(float duration, float intensity, float delay);
    void addLiveCamera();
    void restoreNoise();

    engine::Ref<engine::render::CameraBrain> brain;
    engine::Vector3 originalPosition;
    bool hasOriginalPosition = false;
    bool isShaking = false;
    bool useRig = true;
    std::vector<engine::Ref<engine::render::VirtualCamera>> noiseCameras;
    // Kept after a transform shake ends (a noise shake forgets it).
    engine::Coroutine shakeRoutine;
};

// Plays a preset from this object's position (after its delay in game time).
class CameraShakeFxEvent : public engine::Behaviour {
    ENGINE_COMPONENT(CameraShakeFxEvent)
public:
    engine::Ref<CameraShakeFxConfig> playOnAwakeConfig;

    void DoShake(CameraShakeFxConfig* config);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;

private:
    engine::Routine delayedShake(engine::Ref<CameraShakeFxConfig> config);
    void shakeNow(const CameraShakeFxConfig& config);
};

// Shakes the main camera by its distance to this object: a continuous rumble, or a short
// shake restarted every frame while the camera is within the radius.
class ProximityShakeZone : public engine::Behaviour {
    ENGINE_COMPONENT(ProximityShakeZone)
public:
    float maxShakeIntensity = 1.0f;
    float impactRadius = 10.0f;
    bool continuousRumble = true;

    // The share of the strength at the camera now: 1 at the zone, 0 at the radius and beyond.
    float Falloff() const;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<CameraShakeEffectController> shakeController;
    engine::Ref<engine::Transform> cameraTransform;
};

} // namespace Orvane::Presentation
