#pragma once
// Registers the research screen's component types for content (before the first scene loads).
// Calling it again does nothing.
namespace Orvane::Research {

void RegisterResearchTypes();

} // namespace Orvane::Research
