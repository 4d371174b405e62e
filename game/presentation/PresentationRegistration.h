#pragma once
// Registers the effect spawners and effect content types. Calling it again does nothing.
namespace Orvane::Presentation {

void RegisterPresentationTypes();

} // namespace Orvane::Presentation
