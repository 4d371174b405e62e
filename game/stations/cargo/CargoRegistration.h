#pragma once

namespace Orvane::Stations {

// The cargo bay's puzzle: its assets and components.
void RegisterCargoTypes();

} // namespace Orvane::Stations
