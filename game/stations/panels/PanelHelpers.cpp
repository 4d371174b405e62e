/*
 * Holds the steps by which a panel picks a template, puts it in the scene and applies penalties.
 * The drawn number is the only link between picking and placing, so both must count from 1.
 */
#include "game/stations/panels/PanelHelpers.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "game/interactable/Interactable.h"
#include "game/mission/TaskSideEffects.h"
#include "game/stations/StationContract.h"
#include "game/utilities/Helpers.h"

namespace Orvane::Stations::Panels {

void ApplySideEffects(Orvane::Interactable::Interactable& station, const std::vector<engine::Ref<BaseTaskSideEffectSO>>& sideEffects) {
    for (const auto& effect : sideEffects)
        if (auto* e = effect.Get()) station.HandleTaskPenalty(e, {});
}

std::uint16_t DrawTemplateIndex(const engine::net::NetworkRunner* runner, std::size_t count) {
    // Returns before a generator is made, as there is no range to draw from.
    if (count == 0) return 0;
    engine::net::NetworkRNG rng = NewStationGenerator(runner);
    // With 3 templates the draw gives 0 to 2, stored as 1 to 3.
    return static_cast<std::uint16_t>(rng.RangeExclusive(0, static_cast<std::int32_t>(count)) + 1);
}

engine::GameObject* PlaceTemplate(engine::Transform* root, const std::vector<engine::Ref<engine::GameObject>>& templates, int index) {
    // Runs before the index check so that index 0 also clears the old copy.
    if (root) Helpers::Common::CommonUtil::DestroyAllChildren(*root);
    if (index < 1 || index > static_cast<int>(templates.size())) return nullptr;
    const engine::GameObject* prefab = templates[static_cast<size_t>(index - 1)].Get();
    return prefab ? engine::Instantiate(prefab, root) : nullptr;
}

} // namespace Orvane::Stations::Panels
