#pragma once

namespace Orvane::Stations {

// The conduit stations: wires, slots, connect and match tasks.
void RegisterConduitsTypes();

} // namespace Orvane::Stations
