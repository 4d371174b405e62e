#pragma once
// What the code and switch panels share: the seed of a fresh puzzle draw and the way a
// panel applies a list of its configuration's side effects.
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

class BaseTaskSideEffectSO;

namespace engine::net {
class NetworkRunner;
}

namespace Orvane::Interactable {

class Interactable;

namespace Panels {

// The current simulation tick (0 without one) times the seconds since start-up, multiplied
// as floats and truncated toward zero; a product that is not finite or lies outside the
// 32-bit range gives the smallest 32-bit integer.
std::int32_t PuzzleSeed(const engine::net::NetworkRunner* runner);
// The conversion the seed uses, on its own.
std::int32_t TruncateToInt32(float value);

// Each side effect through the station's HandleTaskPenalty with no players; missing entries
// are skipped.
void ApplySideEffects(Interactable& station, const std::vector<engine::Ref<BaseTaskSideEffectSO>>& sideEffects);

} // namespace Panels
} // namespace Orvane::Interactable
