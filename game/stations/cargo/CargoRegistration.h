#pragma once

namespace Orvane::Interactable {

// The cargo bay's puzzle: its assets and components.
void RegisterCargoTypes();

} // namespace Orvane::Interactable
