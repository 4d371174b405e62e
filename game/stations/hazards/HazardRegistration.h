#pragma once

namespace Orvane::Stations {

// The hazards' component and asset types.
void RegisterHazardTypes();

} // namespace Orvane::Stations
