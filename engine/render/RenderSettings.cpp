/*
 * Keeps one set of fog, sky and ambient values per world and works out how much fog covers a point
 * at a given distance. The static getters and setters work on that set through Values(), and a
 * waking SceneRenderSettings overwrites all of it, including what was set earlier.
 */
#include "engine/render/RenderSettings.h"

#include "engine/base/WorldLocal.h"
#include "engine/render/RenderAssets.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

void RenderSettingsValues::Reflect(FieldVisitor& v) {
    v("fog", fog);
    v("fogColor", fogColor);
    v("fogDensity", fogDensity);
    v("fogMode", fogMode);
    v("fogStartDistance", fogStartDistance);
    v("fogEndDistance", fogEndDistance);
    v("skybox", skybox);
    v("ambientLight", ambientLight);
}

RenderSettingsValues& RenderSettings::Values() { return WorldStatic<RenderSettingsValues>(); }

float RenderSettings::FogFactor(float distance) {
    const auto& s = Values();
    if (!s.fog) return 0.0f;
    distance = std::max(0.0f, distance);
    switch (s.fogMode) {
    case FogMode::Linear: {
        float span = s.fogEndDistance - s.fogStartDistance;
        // With no span to ramp over, fog becomes a step at the end distance, which also avoids
        // dividing by zero.
        if (span <= 0) return distance >= s.fogEndDistance ? 1.0f : 0.0f;
        return std::clamp((distance - s.fogStartDistance) / span, 0.0f, 1.0f);
    }
    case FogMode::Exponential:
        return 1.0f - std::exp(-s.fogDensity * distance);
    case FogMode::ExponentialSquared:
        // Density 0.01 at distance 100 gives 1 - exp(-1), about 0.63.
        return 1.0f - std::exp(-(s.fogDensity * distance) * (s.fogDensity * distance));
    }
    return 0.0f;
}

void SceneRenderSettings::Awake() {
    auto& s = RenderSettings::Values();
    s = settings;
    // Authored values bypass SetFogDensity, so its lower limit is applied again here; a negative
    // density would make the exponential factors negative.
    s.fogDensity = std::max(0.0f, s.fogDensity);
}

} // namespace engine::render
