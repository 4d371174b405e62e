#pragma once
// Registers the research configuration asset. Calling it again does nothing.
namespace Orvane {

void RegisterProgressionTypes();

} // namespace Orvane
