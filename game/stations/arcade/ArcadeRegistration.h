#pragma once
namespace Orvane::Stations {

// The arcade cabinets' component and asset types.
void RegisterArcadeTypes();

} // namespace Orvane::Stations
