#pragma once

namespace Orvane::Interactable {

// The conduit stations: wires, slots, connect and match tasks.
void RegisterConduitsTypes();

} // namespace Orvane::Interactable
