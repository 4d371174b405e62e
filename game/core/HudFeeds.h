#pragma once
// What the areas below the HUD tell it: entries of the action log (the mission loop when the
// landing starts, the ape's vitals when a player goes down, is revived or falls asleep) and the
// centre banner's player-down notice. The HUD's pieces record themselves here, per world, while
// they live; with none, what is told is dropped.
#include "game/core/ActionLogType.h"

#include <optional>
#include <string>

namespace engine {
class Behaviour;
}

namespace Orvane::Core {

class IActionLogFeed {
public:
    virtual ~IActionLogFeed() = default;
    // `typeStringInfo` fills the entry's message (a name, names or a place); may be absent.
    virtual void QueueLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo) = 0;

    // Queues on the current world's log; nothing while there is none.
    static void AddLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo = std::nullopt);
    static IActionLogFeed* Current();
    // `log` must implement this interface (anything else clears the record).
    static void SetCurrent(engine::Behaviour* log);
    // Clears the record only if it is still `log`.
    static void ClearCurrent(const engine::Behaviour* log);
};

class ICentreNotificationFeed {
public:
    virtual ~ICentreNotificationFeed() = default;
    // The banner of the highest priority, about no task.
    virtual void QueuePlayerDownNotification(std::string text) = 0;

    // Queues on the current world's banner; nothing while there is none.
    static void PlayerDown(std::string text);
    static ICentreNotificationFeed* Current();
    static void SetCurrent(engine::Behaviour* banner);
    static void ClearCurrent(const engine::Behaviour* banner);
};

} // namespace Orvane::Core
