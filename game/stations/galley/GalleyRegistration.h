#pragma once

namespace Orvane::Interactable {

// The galley's stations, ingredients and recipes, and the hoop.
void RegisterGalleyTypes();

} // namespace Orvane::Interactable
