#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Subscribes in OnEnable and never unsubscribes: the habit that used to leave a dangling handler.
class Subscriber : public Behaviour {
    ENGINE_COMPONENT(Subscriber)
public:
    Event<int>* source = nullptr;
    EventList<int>* list = nullptr;
    int* total = nullptr;
    void OnValue(int v) { *total += v; }

protected:
    void OnEnable() override {
        if (source) *source += Action<int>(this, &Subscriber::OnValue);
        if (list) list->AddListener(Action<int>(this, &Subscriber::OnValue));
    }
};

Subscriber* MakeSubscriber(Event<int>* source, EventList<int>* list, int* total) {
    auto* go = GameObject::Create("subscriber", false);
    auto* s = go->AddComponent<Subscriber>();
    s->source = source;
    s->list = list;
    s->total = total;
    go->SetActive(true);
    return s;
}

} // namespace

using DelegateLifetime = testkit::WorldFixture;

TEST_F(DelegateLifetime, EventsSkipAndDropHandlersOfDestroyedObjects) {
    Event<int> changed;
    EventList<int> list;
    int total = 0;
    auto* doomed = MakeSubscriber(&changed, &list, &total);
    MakeSubscriber(&changed, &list, &total);
    ASSERT_EQ(changed.Count(), 2u);

    Object::Destroy(doomed->gameObject());
    Frame();
    changed.Invoke(1); // the dead handler would be a use-after-free here
    list.Invoke(10);
    EXPECT_EQ(total, 11);
    EXPECT_EQ(changed.Count(), 1u);
    EXPECT_EQ(list.GetListenerCount(), 1u);
}

TEST_F(DelegateLifetime, AHandlerDestroyingALaterOneStopsItsCall) {
    Event<int> changed;
    int total = 0;
    auto* victim = MakeSubscriber(nullptr, nullptr, &total);
    changed += [&](int) { Object::DestroyImmediate(victim->gameObject()); };
    changed += Action<int>(victim, &Subscriber::OnValue);
    changed.Invoke(5);
    EXPECT_EQ(total, 0);
}

TEST_F(DelegateLifetime, IdentityFollowsTheObjectNotOnlyItsAddress) {
    int total = 0;
    auto* s = MakeSubscriber(nullptr, nullptr, &total);
    Action<int> bound(s, &Subscriber::OnValue);
    EXPECT_EQ(bound, Action<int>(s, &Subscriber::OnValue));
    EXPECT_TRUE(bound.IsTargetAlive());

    Event<int> changed;
    changed += bound;
    changed += bound;
    EXPECT_TRUE(changed.Remove(Action<int>(s, &Subscriber::OnValue)));
    EXPECT_EQ(changed.Count(), 1u);

    Object::DestroyImmediate(s->gameObject());
    EXPECT_FALSE(bound.IsTargetAlive());
    EXPECT_THROW(bound(1), MissingReferenceException);
    // A new object at the same address is another target.
    auto* again = MakeSubscriber(nullptr, nullptr, &total);
    EXPECT_NE(bound, Action<int>(again, &Subscriber::OnValue));
}
