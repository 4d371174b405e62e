#include "game/utilities/EventManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Utilities {
namespace {

struct Recorded {
    engine::Ref<EventManager> inst;
};

engine::Ref<EventManager>& InstRef() { return engine::WorldStatic<Recorded>().inst; }

} // namespace

EventManager* EventManager::Inst() { return InstRef().Get(); }

void EventManager::Awake() {
    auto& inst = InstRef();
    // A recorded manager whose object has gone does not count, so a new one can take its place.
    if (inst.IsAlive() && inst.Get() != this) {
        engine::Debug::LogWarning("Cannot have two EventManagers, destroying the this one and leaving original inst",
                                  this);
        engine::Object::Destroy(gameObject());
        // Leaves before the lines below, so a duplicate is neither recorded nor kept across scene
        // loads.
        return;
    }
    inst = this;
    engine::Object::DontDestroyOnLoad(gameObject());
}

void EventManager::StartListening(const std::string& eventName, Listener listener) {
    auto* manager = Inst();
    if (!manager) return;
    // Indexing creates the event on first use. StopListening leaves the entry in place even when
    // its last listener goes.
    manager->eventDictionary[eventName].AddListener(std::move(listener));
}

void EventManager::StopListening(const std::string& eventName, const Listener& listener) {
    auto* manager = Inst();
    if (!manager) return;
    auto it = manager->eventDictionary.find(eventName);
    if (it != manager->eventDictionary.end()) it->second.RemoveListener(listener);
}

void EventManager::TriggerEvent(const std::string& eventName, std::any eventData) {
    // While the game quits its objects go in no set order: one leaving after the manager has
    // nobody left to tell.
    if (engine::Application::isQuitting() && !InstRef().IsAlive()) return;
    try {
        // Raises when no manager was ever recorded, or the recorded one has gone.
        auto& manager = *InstRef();
        auto it = manager.eventDictionary.find(eventName);
        if (it == manager.eventDictionary.end()) return;
        // A copy: listeners may start or stop listening while it runs.
        ObjectEvent event = it->second;
        event.Invoke(std::move(eventData));
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

} // namespace Orvane::Utilities
