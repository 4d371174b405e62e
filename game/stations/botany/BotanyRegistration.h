#pragma once

namespace Orvane::Stations {

// The watering station: plants, tank, hose.
void RegisterBotanyTypes();

} // namespace Orvane::Stations
