#pragma once

namespace Orvane::Stations {

// Registers the stations' component and asset types (once). Each group of stations keeps its
// own registration in its folder; this one calls them all.
void RegisterStationTypes();

} // namespace Orvane::Stations
