#pragma once
// A player's crew colour as the HUD's labels tint with it: a hue in degrees. The avatars that
// carry the colour sit above the HUD's pips, so the avatars' side answers through this lookup,
// set per world; none while nothing answers or no avatar of that player is here.
#include "engine/net/PlayerRef.h"

#include <functional>
#include <optional>

namespace Orvane::Core {

using CrewHueLookup = std::function<std::optional<float>(engine::net::PlayerRef)>;

void SetCrewHueLookup(CrewHueLookup lookup);
std::optional<float> CrewHueOf(engine::net::PlayerRef player);

} // namespace Orvane::Core
