#pragma once
namespace Orvane::Interactable {

// The surgery table's component and asset types.
void RegisterSurgeryTypes();

} // namespace Orvane::Interactable
