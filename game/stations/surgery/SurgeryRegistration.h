#pragma once
namespace Orvane::Stations {

// The surgery table's component and asset types.
void RegisterSurgeryTypes();

} // namespace Orvane::Stations
