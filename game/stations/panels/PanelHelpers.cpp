#include "game/stations/panels/PanelHelpers.h"

#include "game/interactable/Interactable.h"
#include "game/managers/TaskSideEffects.h"

namespace Orvane::Interactable::Panels {

void ApplySideEffects(Interactable& station, const std::vector<engine::Ref<BaseTaskSideEffectSO>>& sideEffects) {
    for (const auto& effect : sideEffects)
        if (auto* e = effect.Get()) station.HandleTaskPenalty(e, {});
}

} // namespace Orvane::Interactable::Panels
