#pragma once
// Registers the research configuration asset. Calling it again does nothing.
namespace Orvane::Progression {

void RegisterProgressionTypes();

} // namespace Orvane::Progression
