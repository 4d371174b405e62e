#pragma once
// The program calls this once at start-up, before its world starts: it registers the
// base pieces' component and asset types for content and their start-up hooks (the
// earliest stage clears the list of instantiated templates; after the first scene load
// the routine host is created). Calling it again does nothing.
namespace Orvane::Utilities {

void RegisterUtilities();

} // namespace Orvane::Utilities
