/*
 * Checks that events do not call into destroyed objects. A handler carries an owner whose liveness
 * is tested as the event runs; handlers of dead owners are skipped and dropped, and one whose
 * owner is already dead is not added. Compile-time checks cover the other half: a callable without
 * an owner is rejected unless it is wrapped as unowned. The Subscriber component adds to a counter
 * held by the test, so totals show which handlers ran.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace engine;

namespace {

// Subscribes in OnEnable and never unsubscribes: the habit that used to leave a dangling handler.
class Subscriber : public Behaviour {
    ENGINE_COMPONENT(Subscriber)
public:
    // Set by MakeSubscriber before activation; with null here or in list, OnEnable does not
    // subscribe there.
    Event<int>* source = nullptr;
    EventList<int>* list = nullptr;
    // Belongs to the test and must outlive the last call; OnValue and Twice write through it
    // without a null check.
    int* total = nullptr;
    void OnValue(int v) { *total += v; }
    // Adds double so that a total tells this handler from OnValue.
    void Twice(int v) { *total += 2 * v; }

protected:
    void OnEnable() override {
        if (source) *source += {this, &Subscriber::OnValue};
        if (list) list->AddListener({this, &Subscriber::OnValue});
    }
};

// Creates the object inactive so that the pointers are set before SetActive leads to OnEnable;
// enabled any earlier, the component would find them null and subscribe to nothing. Tests that
// pass null for both attach their handlers themselves.
Subscriber* MakeSubscriber(Event<int>* source, EventList<int>* list, int* total) {
    auto* go = GameObject::Create("subscriber", false);
    auto* s = go->AddComponent<Subscriber>();
    s->source = source;
    s->list = list;
    s->total = total;
    go->SetActive(true);
    return s;
}

// What an event must refuse: anything that names no owner.
struct PlainListener {
    void OnValue(int) {}
};
struct Functor {
    void operator()(int) const {}
};
void FreeHandler(int) {}

using Handler = Event<int>::Handler;
static_assert(!std::is_convertible_v<Functor, Handler>, "a bare callable has no owner");
static_assert(!std::is_convertible_v<void (*)(int), Handler>, "a free function has no owner");
static_assert(!std::is_convertible_v<std::function<void(int)>, Handler>);
static_assert(!std::is_convertible_v<Action<int>, Handler>, "a plain delegate may have no owner");
static_assert(!std::is_constructible_v<Handler, PlainListener*, void (PlainListener::*)(int)>,
              "a plain object's liveness cannot be watched");
// True if either += or Add compiles, so its negation below shows that both ways are closed.
template <class F>
concept EventTakes = requires(Event<int>& e, F f) { e += f; } || requires(Event<int>& e, F f) { e.Add(f); };
template <class F>
concept EventListTakes = requires(EventList<int>& l, F f) { l.AddListener(f); };
static_assert(!EventTakes<Functor> && !EventListTakes<Functor>);
static_assert(EventTakes<Handler> && EventListTakes<UnownedCallable<Functor>>);
// Naming an owner makes both forms acceptable: a member of that owner, or a separate callable tied
// to its life.
static_assert(std::is_constructible_v<Handler, Subscriber*, void (Subscriber::*)(int)>);
static_assert(std::is_constructible_v<Handler, Subscriber*, Functor>);
static_assert(std::is_convertible_v<UnownedCallable<Functor>, Handler>);
static_assert(std::is_convertible_v<UnownedCallable<void (*)(int)>, Handler>);

} // namespace

using DelegateLifetime = testkit::WorldFixture;

TEST_F(DelegateLifetime, AnEventCallsOnlyHandlersWhoseOwnerLives) {
    struct Case {
        const char* name;
        // Called twice per case, so the event and the list each get a handler of their own for the
        // same owner.
        std::function<Handler(Subscriber*)> make;
        bool destroyOwner;
        int expected;
    };
    const std::vector<Case> cases = {
        {"member of a live owner", [](Subscriber* s) { return Handler(s, &Subscriber::OnValue); }, false, 1},
        {"member of a destroyed owner", [](Subscriber* s) { return Handler(s, &Subscriber::OnValue); }, true, 0},
        {"callable with a live owner", [](Subscriber* s) { return Handler(s, [s](int v) { s->Twice(v); }); }, false, 2},
        {"callable whose owner went", [](Subscriber* s) { return Handler(s, [s](int v) { s->Twice(v); }); }, true, 0},
        {"interface member of a destroyed owner",
         [](Subscriber* s) { return Handler(s, static_cast<Subscriber*>(s), &Subscriber::OnValue); }, true, 0},
        {"unowned on purpose", [](Subscriber*) { return Handler(Unowned(FreeHandler)); }, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int total = 0;
        auto* owner = MakeSubscriber(nullptr, nullptr, &total);
        Event<int> event;
        event += c.make(owner);
        EventList<int> list;
        list.AddListener(c.make(owner));
        // The owner dies after both subscriptions and before either Invoke, so a check made only
        // when subscribing would miss it.
        if (c.destroyOwner) Object::DestroyImmediate(owner->gameObject());
        event.Invoke(1); // a handler of a dead owner would be a use-after-free here
        list.Invoke(1);
        // The event and the list each ran once, hence the factor of two: a live Twice gives 2 + 2
        // = 4.
        EXPECT_EQ(total, 2 * c.expected);
        // The unowned handler adds nothing to total in any case, so only the counts show that it
        // outlasts the destroyed object.
        const bool kept = !c.destroyOwner || std::string(c.name) == "unowned on purpose";
        EXPECT_EQ(event.Count(), kept ? 1u : 0u) << "a dead owner's handler is dropped";
        EXPECT_EQ(list.GetListenerCount(), kept ? 1u : 0u);
        // The owner points at this iteration's total, so it is destroyed before that local goes.
        if (!c.destroyOwner) Object::DestroyImmediate(owner->gameObject());
    }

    int total = 0;
    auto* gone = MakeSubscriber(nullptr, nullptr, &total);
    // Bound while the owner lives but added after it is gone: the count is 0 straight away, with
    // no Invoke needed to drop it.
    Handler late(gone, &Subscriber::OnValue);
    Object::DestroyImmediate(gone->gameObject());
    Event<int> event;
    event += late;
    EXPECT_EQ(event.Count(), 0u) << "a handler whose owner is already gone is not added";
    EXPECT_THROW(Handler(static_cast<Subscriber*>(nullptr), [](int) {}), ArgumentNullException);
}

TEST_F(DelegateLifetime, RemovalMatchesTheSameObjectAndMember) {
    int total = 0;
    auto* a = MakeSubscriber(nullptr, nullptr, &total);
    auto* b = MakeSubscriber(nullptr, nullptr, &total);
    // Ends up with four entries: a.OnValue twice, b.OnValue once and a lambda. The cases below run
    // in turn on this one event.
    Event<int> event;
    event += {a, &Subscriber::OnValue};
    event += {b, &Subscriber::OnValue};
    event += {a, &Subscriber::OnValue};
    Handler lambda(a, [a](int v) { a->Twice(v); });
    event += lambda;
    struct Case {
        const char* name;
        Handler removed;
        bool found;
    };
    // Object and member identify a member handler, so one made afresh matches and takes out one of
    // the two entries. A lambda has no such identity: only a copy of the added handler matches.
    const std::vector<Case> cases = {
        {"the same object and member made afresh", {a, &Subscriber::OnValue}, true},
        {"the same member of a never-added object", {b, &Subscriber::Twice}, false},
        {"the same owner with a lambda made afresh", {a, [a](int v) { a->Twice(v); }}, false},
        {"a copy of the added lambda", lambda, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(event.Remove(c.removed), c.found);
    }
    // The two OnValue entries add 1 each; a lambda left behind would have added 2 more.
    event.Invoke(1);
    EXPECT_EQ(total, 2) << "the second a.OnValue and b.OnValue are left, in order";
    EXPECT_EQ(event.Count(), 2u);
}

TEST_F(DelegateLifetime, EventsSkipAndDropHandlersOfDestroyedObjects) {
    Event<int> changed;
    EventList<int> list;
    int total = 0;
    auto* doomed = MakeSubscriber(&changed, &list, &total);
    MakeSubscriber(&changed, &list, &total);
    ASSERT_EQ(changed.Count(), 2u);

    Object::Destroy(doomed->gameObject());
    // The frame lets the destruction take effect before the calls. The survivor then adds 1 and
    // 10; if the dead subscriber were still called too, the total would be 22.
    Frame();
    changed.Invoke(1);
    list.Invoke(10);
    EXPECT_EQ(total, 11);
    EXPECT_EQ(changed.Count(), 1u);
    EXPECT_EQ(list.GetListenerCount(), 1u);
}

TEST_F(DelegateLifetime, AHandlerDestroyingALaterOneStopsItsCall) {
    Event<int> changed;
    int total = 0;
    auto* victim = MakeSubscriber(nullptr, nullptr, &total);
    // Added first, so it destroys victim while the event is in the middle of its walk. Liveness
    // must be tested just before each handler is called, not once at the start of Invoke;
    // otherwise the total would be 5.
    changed += Unowned([&](int) { Object::DestroyImmediate(victim->gameObject()); });
    changed += {victim, &Subscriber::OnValue};
    changed.Invoke(5);
    EXPECT_EQ(total, 0);
}

TEST_F(DelegateLifetime, IdentityFollowsTheObjectNotOnlyItsAddress) {
    int total = 0;
    auto* s = MakeSubscriber(nullptr, nullptr, &total);
    Action<int> bound(s, &Subscriber::OnValue);
    EXPECT_EQ(bound, Action<int>(s, &Subscriber::OnValue));
    EXPECT_TRUE(bound.IsTargetAlive());

    Object::DestroyImmediate(s->gameObject());
    EXPECT_FALSE(bound.IsTargetAlive());
    // A delegate called directly does not skip a dead target as an event does: it throws, so a
    // caller that may outlive the target can ask IsTargetAlive first.
    EXPECT_THROW(bound(1), MissingReferenceException);
    // A new object at the same address is another target.
    auto* again = MakeSubscriber(nullptr, nullptr, &total);
    EXPECT_NE(bound, Action<int>(again, &Subscriber::OnValue));
}
