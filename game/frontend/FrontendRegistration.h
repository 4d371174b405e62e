#pragma once
// Registers the front end's component types. Calling it again does nothing.
namespace Orvane::Frontend {

void RegisterFrontendTypes();

} // namespace Orvane::Frontend
