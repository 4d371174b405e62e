#pragma once
// The tutorial's component types.

namespace Orvane::Tutorial {

void RegisterTutorialTypes();

} // namespace Orvane::Tutorial
