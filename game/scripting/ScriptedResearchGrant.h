#pragma once
// Development: grants research once the progress system has loaded its record, as the
// menu's development button does, so a scripted run changes the saved progress.
namespace Orvane::Scripting {

// Adds the grant to the current world (it lasts across scene loads): `amount` research points,
// and, unless `openRooms` is negative, research that opens the first `openRooms` rooms after
// the cockpit and closes the others (the rest of the record is kept).
void StartScriptedResearchGrant(int amount, int openRooms = -1);

} // namespace Orvane::Scripting
