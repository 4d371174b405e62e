#pragma once

namespace Orvane::Stations {

// The galley's stations, ingredients and recipes, and the hoop.
void RegisterGalleyTypes();

} // namespace Orvane::Stations
