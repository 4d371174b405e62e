#include "engine/input/InputEvent.h"

namespace engine::input {

std::optional<float> InputEvent::ValueAt(int slot) const {
    if (type == InputEventType::State) {
        if (slot >= 0 && size_t(slot) < state.size()) return state[size_t(slot)];
        return std::nullopt;
    }
    if (type != InputEventType::DeltaState) return std::nullopt;
    // The last write of a slot wins, as when the event is applied.
    for (auto it = deltas.rbegin(); it != deltas.rend(); ++it)
        if (it->slot == slot) return it->value;
    return std::nullopt;
}

bool InputEvent::Covers(int firstSlot, int count) const {
    if (count <= 0) return false;
    for (int s = firstSlot; s < firstSlot + count; ++s)
        if (!ValueAt(s)) return false;
    return true;
}

} // namespace engine::input
