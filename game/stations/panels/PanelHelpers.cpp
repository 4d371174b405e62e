#include "game/stations/panels/PanelHelpers.h"

#include "engine/core/Time.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/Interactable.h"
#include "game/managers/TaskSideEffects.h"

#include <cmath>
#include <limits>

namespace Orvane::Interactable::Panels {

std::int32_t TruncateToInt32(float value) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    if (!std::isfinite(value)) return kMin;
    const float t = std::trunc(value);
    // 2^31 is exactly representable; anything at or above it does not fit.
    if (t >= 2147483648.0f || t < -2147483648.0f) return kMin;
    return static_cast<std::int32_t>(t);
}

std::int32_t PuzzleSeed(const engine::net::NetworkRunner* runner) {
    const float tick = runner ? static_cast<float>(runner->Tick()) : 0.0f;
    const float seconds = static_cast<float>(engine::Time::realtimeSinceStartup());
    return TruncateToInt32(tick * seconds);
}

void ApplySideEffects(Interactable& station, const std::vector<engine::Ref<BaseTaskSideEffectSO>>& sideEffects) {
    for (const auto& effect : sideEffects)
        if (auto* e = effect.Get()) station.HandleTaskPenalty(e, {});
}

} // namespace Orvane::Interactable::Panels
