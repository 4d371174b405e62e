/*
 * Looks the volume up once on waking; a missing one turns writes into no-ops and reads into 0.
 * Weights are stored without clamping.
 */
#include "game/presentation/VisualIntensitySetter.h"

#include "engine/core/GameObject.h"
#include "engine/render/PostProcessing.h"

namespace Orvane::Presentation {

void VisualIntensitySetter::Awake() { volume = GetComponent<engine::render::Volume>(); }

void VisualIntensitySetter::SetIntensity(float value) {
    if (auto* v = volume.Get()) v->weight = value;
}

float VisualIntensitySetter::Intensity() const {
    const auto* v = volume.Get();
    return v ? v->weight : 0.0f;
}

} // namespace Orvane::Presentation
