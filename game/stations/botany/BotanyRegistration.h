#pragma once

namespace Orvane::Interactable {

// The watering station: plants, tank, hose.
void RegisterBotanyTypes();

} // namespace Orvane::Interactable
