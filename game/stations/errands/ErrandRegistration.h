#pragma once

namespace Orvane::Interactable {

// The errand stations' component and asset types: package delivery and entering.
void RegisterErrandTypes();

} // namespace Orvane::Interactable
