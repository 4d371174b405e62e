#pragma once
// Registers the game input's component types for content and its processors (before the
// first scene loads). Calling it again does nothing.
namespace Orvane::Input {

void RegisterGameInputTypes();

} // namespace Orvane::Input
