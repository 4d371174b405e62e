#pragma once
namespace Orvane::Interactable {

// The arcade cabinets' component and asset types.
void RegisterArcadeTypes();

} // namespace Orvane::Interactable
