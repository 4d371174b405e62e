#pragma once

namespace Orvane::Stations {

// Registers the code and switch panels' component and asset types.
void RegisterPanelTypes();

} // namespace Orvane::Stations
