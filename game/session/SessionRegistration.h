#pragma once
// Registers the session flow's component and asset types for content, and the avatar
// prefab. Calling it again does nothing.
namespace Orvane::Session {

void RegisterSessionTypes();

} // namespace Orvane::Session
