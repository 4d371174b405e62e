#pragma once
// Registers the HUD's component types for content (before the first scene loads). Calling it
// again does nothing.
namespace Orvane::Hud {

void RegisterHudTypes();

} // namespace Orvane::Hud
