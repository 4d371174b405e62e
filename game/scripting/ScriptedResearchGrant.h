#pragma once
// Development: grants research once the progress system has loaded its record, as the
// menu's development button does, so a scripted run changes the saved progress.
namespace Orvane::Scripting {

// Adds the grant of `amount` research points to the current world (it lasts across scene loads).
void StartScriptedResearchGrant(int amount);

} // namespace Orvane::Scripting
