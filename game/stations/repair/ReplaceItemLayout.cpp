/*
 * Picks the starting state of each replacement slot in one pass, and supplies a seed for it.
 */
#include "game/stations/repair/ReplaceItemLayout.h"

#include "game/mission/TaskSystem.h"

namespace Orvane::Stations {

std::vector<ReplaceSlotLayout> LayOutReplaceSlots(const std::vector<bool>& hasPart, int totalCount, int numBroken,
                                                  engine::net::NetworkRNG& rng) {
    std::vector<ReplaceSlotLayout> out;
    out.reserve(hasPart.size());
    int broken = 0;
    const int count = static_cast<int>(hasPart.size());
    for (int i = 0; i < count; ++i) {
        if (i >= totalCount) {
            out.push_back(ReplaceSlotLayout::Unused);
        } else if (!hasPart[static_cast<size_t>(i)]) {
            out.push_back(ReplaceSlotLayout::Empty);
            ++broken;
        } else if (count - i <= numBroken - broken) {
            out.push_back(ReplaceSlotLayout::Broken);
            ++broken;
        } else if (broken >= numBroken) {
            out.push_back(ReplaceSlotLayout::Normal);
        } else if (rng.NextDouble() > 0.5) {
            out.push_back(ReplaceSlotLayout::Normal);
        } else {
            out.push_back(ReplaceSlotLayout::Broken);
            ++broken;
        }
    }
    return out;
}

std::int32_t LayoutSeed() {
    auto* tasks = TaskSystem::Instance();
    // Without a task system the seed is 0.
    return tasks ? tasks->NewSeed() : 0;
}

} // namespace Orvane::Stations
