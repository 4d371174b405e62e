#pragma once
// Registers the ship's component types and the task configuration assets it reads. Calling it
// again does nothing.
namespace Orvane::Ship {

void RegisterShipTypes();

} // namespace Orvane::Ship
