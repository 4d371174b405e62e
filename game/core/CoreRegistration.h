#pragma once
// Registers the shared game asset types (rooms, controller guide prompts). Calling it again
// does nothing.
namespace Orvane::Core {

void RegisterCoreTypes();

} // namespace Orvane::Core
