#pragma once
// Registers the session flow's component and asset types for content, and the avatar
// prefab. Calling it again does nothing.
namespace Orvane {

void RegisterSessionTypes();

} // namespace Orvane
