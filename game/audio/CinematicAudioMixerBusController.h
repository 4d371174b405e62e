#pragma once
// Eases one bus to another level while a cinematic runs (ApplyMix) and back afterwards
// (RevertMix), in unscaled time. The eases run on normalized levels; the bus's own level in
// dB is kept from the start, so a finished revert puts back exactly what was there.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"

#include <optional>
#include <string>

namespace Orvane::Audio {

class CinematicAudioMixerBusController : public engine::Behaviour {
    ENGINE_COMPONENT(CinematicAudioMixerBusController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    std::string busParameter;
    float newValue = 0.0f;
    bool applyAsOffset = false;
    float easeInTime = 0.0f;
    engine::AnimationCurve easeInCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float easeOutTime = 0.0f;
    engine::AnimationCurve easeOutCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float originalValue = 1.0f;
    float goalValueWhileApplied = 0.0f;
    bool isMixApplyRequested = false;
    bool isMixApplyFinished = false;
    bool isMixRevertRequested = false;
    bool isMixRevertFinished = true;
    float unscaledTimeAtLastMixRequest = 0.0f;

    void ApplyMix();
    void RevertMix();

protected:
    void Start() override;
    void Update() override;

private:
    void SetNormalized(float value);
    void RestoreOriginal();
    std::optional<float> originalDb_;
};

} // namespace Orvane::Audio
