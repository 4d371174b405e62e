#pragma once
// Makes a damaged ship look and feel damaged on every peer. During the Play state it shudders
// the camera at random, harder the worse the hull, and whenever the damage has risen by more
// than a tenth since the last blend it blends the post-processing (chromatic aberration and
// vignette), the fog and the global shader values "_CrackDamage" and "_FlickerAmount" towards
// their damaged look over `transitionTime`. The look only worsens while the component lives;
// disabling it puts everything back. It reads game state only and writes nothing to the network.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

#include <memory>

namespace Orvane::Presentation {
class CameraShakeEffectController;
} // namespace Orvane::Presentation
namespace engine::render {
class ChromaticAberration;
class Vignette;
class Volume;
class VolumeProfile;
} // namespace engine::render

namespace Orvane::Ship {

class ShipDamageVisualManager : public engine::Behaviour {
    ENGINE_COMPONENT(ShipDamageVisualManager)
public:
    static constexpr float CracksAtMin = 3.0f;
    static constexpr float FlickerAtMin = 0.0f;
    // Seconds between two samples of the hull.
    static constexpr float SampleInterval = 5.0f;

    // ---- authored
    float transitionTime = 5.0f;
    // None: the main camera's shaker at the time of the shudder.
    engine::Ref<Presentation::CameraShakeEffectController> cameraShakeEffectController;
    engine::Ref<engine::render::Volume> postProcessVolume;
    float chromaticAberationAtMax = 1.0f;
    float vignetteIntensityAtMax = 0.85f;
    engine::Color vignetteColorAtMax{1, 0.5f, 0.5f, 1};
    engine::Color fogColorAtMax{0.3f, 0.12f, 0.1f, 1};
    float fogDensityAtMax = 0.05f;
    float cracksAtMax = 0.7f;
    float flickerAtMax = 0.5f;
    engine::EventList<> OnSmallShake, OnMediumShake, OnLargeShake;

    // ---- runtime
    float elapsedTime = 0;
    float damageLevel = 0;
    float lastDamageLevel = 0;
    float chromaticAberationAtMin = 0;
    float vignetteIntensityAtMin = 0;
    engine::Color vignetteColorAtMin;
    engine::Color fogColorAtMin;
    float fogDensityAtMin = 0;
    // The profile's overrides, when it has them (owned by the volume's own profile).
    engine::render::ChromaticAberration* chromaticAberration = nullptr;
    engine::render::Vignette* vignette = nullptr;

    // Shakes the camera by the current damageLevel (nothing at 0.3 or less).
    void ShipShudder();
    // Puts the start-time look back; lastDamageLevel stays.
    void ResetVisuals();
    // One sample of the hull: the chance of a shudder and, on a rise of more than a tenth, a blend.
    void SampleDamage(float damage);
    // Blends every quantity from its current value to its value at `target` damage.
    engine::Routine SmoothUpdateDamage(float target);

    // True while a GameManager exists and the match is in its Play state.
    static bool IsPlayStateActive();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    struct Look;
    Look current() const;
    Look at(float damage) const;
    void apply(const Look& look);

    std::shared_ptr<engine::render::VolumeProfile> profile_;
    bool started_ = false;
};

} // namespace Orvane::Ship
