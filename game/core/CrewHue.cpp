/*
 * Stores one lookup per world and calls it on every query, so no hue is cached here.
 */
#include "game/core/CrewHue.h"

#include "engine/base/WorldLocal.h"

namespace Orvane::Core {

namespace {
struct CrewHueSlot {
    CrewHueLookup lookup;
};
} // namespace

void SetCrewHueLookup(CrewHueLookup lookup) { engine::WorldStatic<CrewHueSlot>().lookup = std::move(lookup); }

std::optional<float> CrewHueOf(engine::net::PlayerRef player) {
    const CrewHueLookup& lookup = engine::WorldStatic<CrewHueSlot>().lookup;
    // Calling an empty std::function throws, so it is tested first.
    return lookup ? lookup(player) : std::nullopt;
}

} // namespace Orvane::Core
