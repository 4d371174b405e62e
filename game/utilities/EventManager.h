#pragma once
// A persistent bus of named events whose listeners take one argument of any type. The
// first manager of a world is kept; listeners added before it exists are dropped.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"

#include <any>
#include <map>
#include <string>

namespace Orvane::Utilities {

class EventManager : public engine::Behaviour {
    ENGINE_COMPONENT(EventManager)
public:
    using ObjectEvent = engine::EventList<std::any>;
    using Listener = ObjectEvent::Listener;

    // The recorded manager, or none. It is never cleared.
    static EventManager* Inst();

    static void StartListening(const std::string& eventName, Listener listener);
    static void StopListening(const std::string& eventName, const Listener& listener);
    // Calls the listeners in the order added. Any error on the way (a listener's, or no
    // manager at all) goes to the exception log; the later listeners do not run.
    static void TriggerEvent(const std::string& eventName, std::any eventData = {});

    std::map<std::string, ObjectEvent> eventDictionary;

protected:
    void Awake() override;
};

} // namespace Orvane::Utilities
