#pragma once
// A bus of parameterless notifications keyed by BusEvent, per world. Delivery is
// synchronous, in subscription order; nothing is kept for late subscribers.
#include "engine/core/Delegate.h"

#include <map>
#include <vector>

// In-process only: the numbers are never stored or sent.
enum class BusEvent {
    LocalPlayerStartBeingCarried,
    LocalPlayerStopBeingCarried,
    ResearchViewClosed,
    // The master client copied its research to the game manager's networked record.
    ResearchProgressPublished,
    JoinRoomByCode,
};

class EventBus {
public:
    // Bound to the engine object that owns it (or Unowned on purpose), like an event's handler.
    using Action = engine::OwnedDelegate<void()>;

    // Adds `action` at the end (subscribing twice makes it run twice).
    static void Subscribe(BusEvent eventName, Action action);
    // Removes the last subscription equal to `action` (same object and member).
    static void Unsubscribe(BusEvent eventName, const Action& action);
    // Calls the subscribers in order; an error from one reaches the caller and the later
    // ones do not run. Subscribers bound to a destroyed engine object are dropped uncalled.
    static void Raise(BusEvent eventName);

    // Subscriptions per event; an event without subscribers has no entry.
    static const std::map<BusEvent, std::vector<Action>>& AssignedActions();
};
