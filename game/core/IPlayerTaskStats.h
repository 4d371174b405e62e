#pragma once
// What the master's scheduler tells a player's own statistics about that player's tasks (by
// the configuration's position in the task manifest). It sits on the player's ape.
#include <cstdint>

namespace Orvane::Core {

class IPlayerTaskStats {
public:
    virtual ~IPlayerTaskStats() = default;
    virtual void NotifyTaskAssigned(std::uint16_t taskSoIndex) = 0;
    // Removed while still active: neither completed nor failed.
    virtual void NotifyTaskCancelled(std::uint16_t taskSoIndex) = 0;
    virtual void NotifyTaskCompleted(std::uint16_t taskSoIndex, float remainingSeconds) = 0;
};

} // namespace Orvane::Core
