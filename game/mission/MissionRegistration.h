#pragma once
// Registers the match's component and asset types for content (the session's first).
// Calling it again does nothing.
namespace Orvane::Mission {

void RegisterMissionTypes();

} // namespace Orvane::Mission
