#pragma once
// What the code and switch panels share beyond the station contract.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

class BaseTaskSideEffectSO;
namespace engine {
class Transform;
}
namespace engine::net {
class NetworkRunner;
}

namespace Orvane::Interactable {
class Interactable;
}

namespace Orvane::Stations {

namespace Panels {

// Each side effect through the station's HandleTaskPenalty with no players; missing entries
// are skipped.
void ApplySideEffects(Orvane::Interactable::Interactable& station, const std::vector<engine::Ref<BaseTaskSideEffectSO>>& sideEffects);

// Templates (a scanner's grids, a course console's maps) are chosen on the station's authority
// as a 1-based index, 0 meaning none, and every peer places its own copy from that index.

// A fresh draw of 1..count; 0 without templates.
std::uint16_t DrawTemplateIndex(const engine::net::NetworkRunner* runner, std::size_t count);
// Empties `root` and places a copy of template `index` under it; null when the index names
// no template.
engine::GameObject* PlaceTemplate(engine::Transform* root, const std::vector<engine::Ref<engine::GameObject>>& templates, int index);
// The placed copy's T; a copy without one is reported through `missing` and gives null.
template <class T>
T* PlaceTemplateAs(engine::Transform* root, const std::vector<engine::Ref<engine::GameObject>>& templates, int index,
                   const std::function<void()>& missing) {
    engine::GameObject* made = PlaceTemplate(root, templates, index);
    T* placed = made ? made->GetComponent<T>() : nullptr;
    if (!placed && index >= 1 && index <= static_cast<int>(templates.size())) missing();
    return placed;
}

} // namespace Panels
} // namespace Orvane::Stations
