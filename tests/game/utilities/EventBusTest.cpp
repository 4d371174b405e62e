/*
 * Tests two ways of sending events: the static EventBus, keyed by BusEvent with subscribers that
 * take no data, and the EventManager component, keyed by string with a std::any payload. Listeners
 * write their names into one shared list, so its content shows who was called and in which order.
 * The two differ in how they fail: an exception passes out of EventBus::Raise to the raiser, while
 * EventManager::TriggerEvent logs it and returns. Listening on the manager also needs an existing
 * instance, which the bus does not.
 */
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "game/utilities/EventBus.h"
#include "game/utilities/EventManager.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

using namespace engine;
using Orvane::Utilities::EventManager;

namespace {

// The calls pointer must be set before the first event, since both handlers write through it
// unchecked.
class Listener : public Behaviour {
    ENGINE_COMPONENT(Listener)
public:
    std::vector<std::string>* calls = nullptr;
    std::string name;
    void OnEvent() { calls->push_back(name); }
    // The payload must be empty or hold a std::string; with another type the any_cast throws.
    void OnObject(std::any data) {
        calls->push_back(name + ":" + (data.has_value() ? std::any_cast<std::string>(data) : std::string("none")));
    }
};

class Buses : public testkit::GameWorldFixture {
protected:
    // Members are built in declaration order, so calls has to stand before a and b, whose
    // initialisers pass its address to the listeners.
    std::vector<std::string> calls;
    Listener& Make(const std::string& name) {
        auto* listener = GameObject::Create(name)->AddComponent<Listener>();
        listener->calls = &calls;
        listener->name = name;
        return *listener;
    }
    Listener& a = Make("a");
    Listener& b = Make("b");
};

} // namespace

TEST_F(Buses, AFreshDelegateForTheSameMemberUnsubscribesTheLastSubscription) {
    // Each pair of braces builds a new delegate. Matching goes by object and member, so a later
    // copy can still remove this subscription.
    EventBus::Subscribe(BusEvent::ResearchViewClosed, {&a, &Listener::OnEvent});
    EventBus::Subscribe(BusEvent::ResearchViewClosed, {&b, &Listener::OnEvent});
    EventBus::Subscribe(BusEvent::ResearchViewClosed, {&a, &Listener::OnEvent});
    EventBus::Raise(BusEvent::ResearchViewClosed);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
    calls.clear();
    // One match goes, and it is the last: a, b, a becomes a, b. Removing the first would leave b,
    // a.
    EventBus::Unsubscribe(BusEvent::ResearchViewClosed, {&a, &Listener::OnEvent});
    EventBus::Raise(BusEvent::ResearchViewClosed);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // Another object's delegate for the same member is a different subscriber.
    Listener& other = Make("other");
    EventBus::Unsubscribe(BusEvent::ResearchViewClosed, {&other, &Listener::OnEvent});
    calls.clear();
    EventBus::Raise(BusEvent::ResearchViewClosed);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // Removing a stranger from an event that has subscribers is silent. The warning in the misuse
    // test belongs to an event with no subscribers.
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(Buses, SubscribersOfADestroyedObjectAreDroppedUncalled) {
    struct Carried : Behaviour {
        std::vector<std::string>* calls = nullptr;
        void OnEvent() { calls->push_back("carried"); }
    };
    auto* carried = GameObject::Create("carried")->AddComponent<Carried>();
    carried->calls = &calls;
    EventBus::Subscribe(BusEvent::LocalPlayerStartBeingCarried, {carried, &Carried::OnEvent});
    EventBus::Subscribe(BusEvent::LocalPlayerStartBeingCarried, {&a, &Listener::OnEvent});
    // The object is really gone only after the frame, so the raise must come later to meet a dead
    // subscriber.
    Object::Destroy(carried->gameObject());
    Frame();
    EventBus::Raise(BusEvent::LocalPlayerStartBeingCarried);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // The dead entry is not merely skipped: after the raise the list holds only the living
    // listener.
    EXPECT_EQ(EventBus::AssignedActions().at(BusEvent::LocalPlayerStartBeingCarried).size(), 1u);
}

TEST_F(Buses, MisuseIsReportedAsWarningsWithTheEventName) {
    // The expected messages below follow the order of these calls; the valid subscribe and
    // unsubscribe pair adds none.
    EventBus::Raise(BusEvent::JoinRoomByCode);
    EventBus::Subscribe(BusEvent::JoinRoomByCode, nullptr);
    EventBus::Unsubscribe(BusEvent::JoinRoomByCode, nullptr);
    EventBus::Unsubscribe(BusEvent::JoinRoomByCode, {&a, &Listener::OnEvent});
    EventBus::Subscribe(BusEvent::JoinRoomByCode, {&a, &Listener::OnEvent});
    EventBus::Unsubscribe(BusEvent::JoinRoomByCode, {&a, &Listener::OnEvent});
    // Taking out the last subscriber removes the event's own entry too, so the next raise warns
    // just like one for an event nobody ever subscribed to.
    EXPECT_TRUE(EventBus::AssignedActions().empty());
    EventBus::Raise(BusEvent::JoinRoomByCode);
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{
                  "Can't <b>raise</b> the <b>JoinRoomByCode</b> because it's not subscribed.",
                  "Trying to subscribe a null Action to <b>JoinRoomByCode</b>",
                  "Trying to <b>un</b>subscribe a null Action to <b>JoinRoomByCode</b>",
                  "Can't <b>unsubscribe</b> the <b>JoinRoomByCode</b> because it doesn't exist or it's already "
                  "unsubscribed.",
                  "Can't <b>raise</b> the <b>JoinRoomByCode</b> because it's not subscribed."}));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Buses, ASubscriberErrorReachesTheRaiserAndStopsTheRest) {
    // Subscribers run in the order they joined, so the throwing one is reached first and the
    // listener after it is not called.
    EventBus::Subscribe(BusEvent::LocalPlayerStartBeingCarried, engine::Unowned([] { throw InvalidOperationException("bad"); }));
    EventBus::Subscribe(BusEvent::LocalPlayerStartBeingCarried, {&a, &Listener::OnEvent});
    EXPECT_THROW(EventBus::Raise(BusEvent::LocalPlayerStartBeingCarried), InvalidOperationException);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Buses, EventManagerDropsListenersBeforeItExistsAndKeepsTheFirstManager) {
    // With no manager there is nothing to hold the listener. It is lost, not queued, so the
    // trigger below reaches nobody even though a manager exists by then.
    EventManager::StartListening("EnterState_Game", {&a, &Listener::OnObject});
    auto* first = GameObject::Create("events")->AddComponent<EventManager>();
    EXPECT_EQ(EventManager::Inst(), first);
    EXPECT_EQ(first->gameObject()->scene().name(), "DontDestroyOnLoad");
    EventManager::TriggerEvent("EnterState_Game");
    EXPECT_TRUE(calls.empty());

    EventManager::StartListening("RegisterOffscreenTrackerHudUiElement", {&a, &Listener::OnObject});
    EventManager::StartListening("RegisterOffscreenTrackerHudUiElement", {&b, &Listener::OnObject});
    // The newcomer warns at once and is gone after the next frame. The listeners registered on the
    // first manager must survive this, which the trigger below proves.
    GameObject::Create("second events")->AddComponent<EventManager>();
    EXPECT_EQ(log.Messages(LogType::Warning),
              std::vector<std::string>{
                  "Cannot have two EventManagers, destroying the this one and leaving original inst"});
    Frame();
    EXPECT_EQ(GameObject::Find("second events"), nullptr);
    // The std::string is spelled out because a bare literal would be stored in the std::any as a
    // const char*, and the cast in OnObject would throw.
    EventManager::TriggerEvent("RegisterOffscreenTrackerHudUiElement", std::string("pip"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:pip", "b:pip"}));
    calls.clear();
    EventManager::StopListening("RegisterOffscreenTrackerHudUiElement", {&a, &Listener::OnObject});
    EventManager::TriggerEvent("RegisterOffscreenTrackerHudUiElement", std::string("pip"));
    EXPECT_EQ(calls, std::vector<std::string>{"b:pip"});
}

TEST_F(Buses, TriggerErrorsGoToTheExceptionLogAndTheCallerContinues) {
    EventManager::TriggerEvent("CatastrophicFailureEvent");
    EXPECT_EQ(log.Count(LogType::Exception), 1u); // no manager was ever recorded
    GameObject::Create("events")->AddComponent<EventManager>();
    // The failing listener is registered first, so an empty call list shows that the exception
    // ends the whole dispatch and not just one call.
    EventManager::StartListening("x", engine::Unowned([](std::any) { throw InvalidOperationException("listener broke"); }));
    EventManager::StartListening("x", {&a, &Listener::OnObject});
    EventManager::TriggerEvent("x");
    EXPECT_TRUE(log.Contains(LogType::Exception, "listener broke"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(Buses, AnEventRaisedWhileTheGameQuitsAfterItsManagerWentIsDroppedQuietly) {
    auto* manager = GameObject::Create("events")->AddComponent<EventManager>();
    // Unlike in the previous test, a manager did exist here and was then destroyed.
    Object::Destroy(manager->gameObject());
    Frame();
    EventManager::TriggerEvent("UnregisterOffscreenTrackerHudUiElement");
    EXPECT_EQ(log.Count(LogType::Exception), 1u) << "a manager gone in play is a fault";
    // The same call with the same missing manager must now add no exception: while the game quits,
    // objects may still send events after the manager has gone.
    Application::MarkQuitting();
    EventManager::TriggerEvent("UnregisterOffscreenTrackerHudUiElement");
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
}
