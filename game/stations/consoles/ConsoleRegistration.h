#pragma once

namespace Orvane::Interactable {

// The console stations' component and asset types.
void RegisterConsoleTypes();

} // namespace Orvane::Interactable
