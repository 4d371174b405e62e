#pragma once

namespace Orvane::Stations {

// The repair stations: replace-item, screwed replacement and loose screws.
void RegisterRepairTypes();

} // namespace Orvane::Stations
