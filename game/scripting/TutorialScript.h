#pragma once
// The scripted player of the tutorial (`orvane --headless --tutorial`, and the tests): from
// the main menu it presses the menu's tutorial entry, then does what each step asks of the
// player, one frame at a time: sits when the chair glows, takes the item the step points at,
// revives the downed crewmate and reports each task it is dealt as done to the scheduler (the
// tutorial's host is the scheduler's authority). It logs, in lines tests read:
//   TUTORIAL pressing the menu's tutorial entry
//   TUTORIAL state ThrottleTask
//   TUTORIAL task done id=3
//   TUTORIAL back in the menu after Complete
// and quits with exit code 0 once back in the menu after the last state.
#include <cstdint>
#include <set>

namespace Orvane::Scripting {

class TutorialPlayerScript {
public:
    // One frame of the player on the tutorial's host; nothing without a running tutorial.
    void Act();
    int TasksFinished() const { return static_cast<int>(finished.size()); }

private:
    std::set<std::uint16_t> finished;
};

// Adds the scripted tutorial client to the current world.
void StartScriptedTutorial();

} // namespace Orvane::Scripting
