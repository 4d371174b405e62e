#pragma once

namespace Orvane::Stations {

// The errand stations' component and asset types: package delivery and entering.
void RegisterErrandTypes();

} // namespace Orvane::Stations
