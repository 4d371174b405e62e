/*
 * Keeps a list of callbacks per event in world state and calls them directly from Raise. The
 * methods together hold one rule: an event has an entry only while its list is not empty, so a
 * failed lookup means there are no subscribers. Code that removes from a list must keep to it.
 */
#include "game/utilities/EventBus.h"

#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"

#include <algorithm>

namespace {

struct Bus {
    std::map<BusEvent, std::vector<EventBus::Action>> assignedActions;
};

Bus& BusState() { return engine::WorldStatic<Bus>(); }

} // namespace

const std::map<BusEvent, std::vector<EventBus::Action>>& EventBus::AssignedActions() { return BusState().assignedActions; }

void EventBus::Subscribe(BusEvent eventName, Action action) {
    if (!action) {
        engine::Debug::LogWarning(
            engine::Format("Trying to subscribe a null Action to <b>{0}</b>", engine::EnumName(eventName)));
        return;
    }
    // Indexing creates the entry on an event's first subscription, which is why null actions are
    // turned away before this point.
    BusState().assignedActions[eventName].push_back(std::move(action));
}

void EventBus::Unsubscribe(BusEvent eventName, const Action& action) {
    if (!action) {
        engine::Debug::LogWarning(
            engine::Format("Trying to <b>un</b>subscribe a null Action to <b>{0}</b>", engine::EnumName(eventName)));
        return;
    }
    auto& actions = BusState().assignedActions;
    auto entry = actions.find(eventName);
    if (entry == actions.end()) {
        engine::Debug::LogWarning(
            engine::Format("Can't <b>unsubscribe</b> the <b>{0}</b> because it doesn't exist or it's already "
                           "unsubscribed.",
                           engine::EnumName(eventName)));
        return;
    }
    auto& list = entry->second;
    // Searches from the back: removing A from [A, B, A] leaves [A, B]. A reverse iterator's base
    // is one past its element, hence the step with next before the erase.
    auto it = std::find(list.rbegin(), list.rend(), action);
    if (it != list.rend()) list.erase(std::next(it).base());
    // Erasing the entry destroys the vector that list refers to, so nothing may use it afterwards.
    if (list.empty()) actions.erase(entry);
}

void EventBus::Raise(BusEvent eventName) {
    auto& actions = BusState().assignedActions;
    auto entry = actions.find(eventName);
    if (entry == actions.end()) {
        engine::Debug::LogWarning(engine::Format("Can't <b>raise</b> the <b>{0}</b> because it's not subscribed.",
                                                 engine::EnumName(eventName)));
        return;
    }
    // Subscribers whose object is gone are dropped, never called.
    std::erase_if(entry->second, [](const Action& action) { return !action.IsTargetAlive(); });
    // Reached empty only through the pruning above, so this raise ends without a warning; the next
    // one finds no entry and warns.
    if (entry->second.empty()) {
        actions.erase(entry);
        return;
    }
    // A snapshot, like a combined delegate: changes made by subscribers apply to the next raise.
    auto snapshot = entry->second;
    // Checked again because an earlier subscriber may have destroyed a later one's object. One
    // that was merely unsubscribed during this raise is still called.
    for (const auto& action : snapshot)
        if (action.IsTargetAlive()) action();
}
