#pragma once
// The local screen effects on the main camera. Every frame it reads the local ape's vitals
// (oxygen, temperature, downed, stamina) and shows or hides the effect volumes and domes, with
// intensities and a dome dissolve taken from curves; the penalty flags switch the same objects
// through the add/remove operations. It also carries the ship's camera shakes to the main
// camera's shake controller. Not networked: each client runs its own.
//
// Order of one frame: oxygen, temperature, downed, then stamina, which decides the low-oxygen
// volume and dome last (with full stamina they are hidden whatever the oxygen). The sickness
// screens change only through their add/remove operations.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class GameObject;
}
namespace engine::render {
class Material;
class Renderer;
} // namespace engine::render
namespace Orvane::Presentation {
class VisualIntensitySetter;
} // namespace Orvane::Presentation
namespace Orvane::Ship {
class ShipSystem;
}

class CameraPenaltyController : public engine::Behaviour {
    ENGINE_COMPONENT(CameraPenaltyController)
public:
    engine::Ref<engine::GameObject> ParentOfAllEffectVolumes;
    engine::Ref<engine::GameObject> DownedVolume;
    engine::Ref<Orvane::Presentation::VisualIntensitySetter> LowOxygenVolume;
    engine::Ref<engine::GameObject> LowOxygenFx;
    engine::Ref<engine::render::Renderer> LowOxygenDome;
    std::shared_ptr<engine::render::Material> LowOxygenMaterial;
    engine::Ref<Orvane::Presentation::VisualIntensitySetter> HighOxygenVolume;
    engine::Ref<Orvane::Presentation::VisualIntensitySetter> LowTemperatureVolume;
    float LowTemperatureVolumeIntensity = 1.0f;
    engine::Ref<engine::GameObject> LowTemperatureFx;
    engine::Ref<engine::render::Renderer> LowTemperatureFxDome;
    std::shared_ptr<engine::render::Material> LowTemperatureFxMaterial;
    engine::Ref<Orvane::Presentation::VisualIntensitySetter> HighTemperatureVolume;
    float HighTemperatureVolumeIntensity = 1.0f;
    engine::Ref<engine::GameObject> HighTemperatureFx;
    engine::Ref<engine::render::Renderer> HighTemperatureFxDome;
    std::shared_ptr<engine::render::Material> HighTemperatureFxMaterial;
    engine::Ref<engine::GameObject> SicknessLowOxygenVolume;
    engine::Ref<engine::GameObject> SicknessHighOxygenVolume;
    engine::AnimationCurve LowOxygenIntensityCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve HighOxygenIntensityCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve LowTemperatureIntensityCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve HighTemperatureIntensityCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve LowOxygenDissolveCurve = engine::AnimationCurve::Linear(0, 0.55f, 1, 0.05f);
    engine::AnimationCurve LowTemperatureDissolveCurve = engine::AnimationCurve::Linear(0, 1.3f, 1, 0.3f);
    engine::AnimationCurve HighTemperatureDissolveCurve = engine::AnimationCurve::Linear(0, 0.26f, 1, 0.06f);
    // Vitals within plus or minus this show no oxygen or temperature effect.
    float DeadZone = 0.1f;
    // While set the per-frame update does nothing; only the operations below act.
    bool ManualControl = false;

    // The main camera's controller, or none.
    static CameraPenaltyController* OnMainCamera();

    void SetCameraEffectsEnabled(bool shouldEnableEffects);
    void SetManualControl(bool manualControl) { ManualControl = manualControl; }
    // A shake on the main camera's shake controller; warns when it has none.
    void PerformCameraShake(float duration, float intensity, float delay);

    void OnLowOxygenAdd();
    void OnLowOxygenRemove();
    void OnHighOxygenAdd();
    void OnHighOxygenRemove();
    void OnSicknessLowOxygenAdd();
    void OnSicknessLowOxygenRemove();
    void OnSicknessHighOxygenAdd();
    void OnSicknessHighOxygenRemove();
    void OnDownedAdd();
    void OnDownedRemove();

    // One frame of the vitals-driven update (what Update runs).
    void UpdateFromVitals(float oxygen, float temperature, bool downed, float stamina);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void onShipShaken(float duration, float intensity, bool shouldInterrupt, float delay);
    engine::Ref<Orvane::Ship::ShipSystem> shakeSource;
};
