#pragma once
// The HUD's action log as the areas below the HUD write to it: the mission loop when the
// landing starts, the ape's vitals when a player goes down, is revived or falls asleep. The
// log records itself here, per world, while it lives; with no log an entry is dropped.
#include "game/core/ActionLogType.h"

#include <optional>
#include <string>

namespace engine {
class Behaviour;
}

namespace Orvane::UI {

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

} // namespace Orvane::UI
