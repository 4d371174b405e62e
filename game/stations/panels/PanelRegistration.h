#pragma once

namespace Orvane::Interactable {

// Registers the code and switch panels' component and asset types.
void RegisterPanelTypes();

} // namespace Orvane::Interactable
