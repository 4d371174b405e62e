#pragma once

namespace Orvane::Interactable {

// The hazards' component and asset types.
void RegisterHazardTypes();

} // namespace Orvane::Interactable
