#pragma once
// What the code and switch panels share beyond the station contract.
#include "engine/core/Ref.h"

#include <vector>

class BaseTaskSideEffectSO;

namespace Orvane::Interactable {

class Interactable;

namespace Panels {

// Each side effect through the station's HandleTaskPenalty with no players; missing entries
// are skipped.
void ApplySideEffects(Interactable& station, const std::vector<engine::Ref<BaseTaskSideEffectSO>>& sideEffects);

} // namespace Panels
} // namespace Orvane::Interactable
