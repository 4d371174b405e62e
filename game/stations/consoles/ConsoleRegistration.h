#pragma once

namespace Orvane::Stations {

// The console stations' component and asset types.
void RegisterConsoleTypes();

} // namespace Orvane::Stations
