#pragma once

namespace Orvane::Interactable {

// The repair stations: replace-item, screwed replacement and loose screws.
void RegisterRepairTypes();

} // namespace Orvane::Interactable
