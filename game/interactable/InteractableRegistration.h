#pragma once

namespace Orvane::Interactable {

// Registers the usable objects' component types (once).
void RegisterInteractableTypes();

} // namespace Orvane::Interactable
