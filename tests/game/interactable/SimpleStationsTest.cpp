// The small stations without a mini-game: a timed push button bound to a task, the indicator
// lamp, and the screen opener that may be kept to the master client.
#include "tests/game/interactable/InteractableFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "game/interactable/InteractableSideEffectSpawner.h"
#include "game/interactable/SimpleStations.h"
#include "tests/support/WorldFixture.h"

using namespace interact_test;
using engine::net::NetworkId;
using engine::net::PlayerRef;
using Orvane::Interactable::SimpleButton;

// These tests run stations on a crew of several peers and a lamp in a plain world. Most of them
// act on one peer and poll another, because a press, a task binding or a spawn takes some steps to
// show up elsewhere; an assertion placed before its wait would read old state. In this one a task
// created on peer 0 is bound to the button, peer 2 presses it, and peer 1 only listens, so the
// events it hears cannot come from a local press.
TEST(SimpleStations, AButtonHeldDownMeetsItsTaskAndReportsItsPressAndRelease) {
    Crew crew;
    testkit::ScopedPrefab button{"test/Button", [this_crew = &crew](engine::GameObject& go) {
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     auto* b = go.AddComponent<SimpleButton>();
                                     // The same wiring is used to create the task below, so the
                                     // button and the task share one config.
                                     b->TaskConfig = this_crew->Here().wiring;
                                     b->releaseTime = 1.0f;
                                     go.SetActive(true);
                                 }};
    NetworkId id = crew.Spawn(0, button);
    auto at = [&](int i) { return testkit::Find<SimpleButton>(crew.c.Runner(i), id); };
    std::vector<std::string> heard;
    crew.c.In(1, [&] {
        at(1)->onPressed.AddListener(engine::Unowned([&](PlayerRef p) { heard.push_back("pressed " + std::to_string(p.AsIndex())); }));
        at(1)->onReleased.AddListener(engine::Unowned([&](PlayerRef p) { heard.push_back("released " + std::to_string(p.AsIndex())); }));
    });
    const std::uint16_t task = crew.c.In(0, [&] {
        // The pool holds just this button, so the new task has no other station to go to. An id of
        // 0 is treated as no task.
        std::vector<TaskSystem::Station*> pool{at(0)};
        return TaskSystem::Instance()->CreateNewTask(crew.Here().wiring, 30, pool).TaskId;
    });
    ASSERT_NE(task, 0);
    // Peer 2 must know the binding before its goal value and goal state are read, and before it
    // presses.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return at(2)->BoundTaskId(); }) == task; }));
    EXPECT_EQ(crew.c.In(2, [&] { return at(2)->TaskGoalValue.Get(); }), 1);
    EXPECT_FALSE(crew.c.In(2, [&] { return at(2)->IsAtGoalState(task); })) << "released, it is not at its goal";

    crew.c.In(2, [&] { at(2)->Interact(crew.Hands(2)); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return at(1)->IsActivated(); }); }));
    EXPECT_EQ(crew.c.In(1, [&] { return at(1)->LastPlayerToActivate.Get(); }), crew.Player(2));
    ASSERT_TRUE(crew.c.StepUntil([&] {
        // A completed task may already be gone when polled, so its absence counts as completion.
        // The existence check comes first and keeps GetTask from being asked for a missing id.
        return crew.c.In(0, [&] { return !TaskSystem::Instance()->DoesTaskExist(task) ||
                                         TaskSystem::Instance()->GetTask(task).IsComplete(); });
    })) << "the scheduler completes the task while the button is down";

    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(1, [&] { return at(1)->IsActivated(); }); }, 60 * 4));
    // The reset of the timer is checked a few steps after the button reads as released, not in the
    // same step.
    crew.c.Step(3);
    EXPECT_FALSE(crew.c.In(1, [&] { return at(1)->ReleaseTimer.Get().IsRunning(); })) << "an expired press is reset";
    const std::string two = std::to_string(crew.Player(2).AsIndex());
    // Comparing the whole list also fixes the order and rules out repeats: one press and one
    // release, both carrying the index of peer 2's player.
    EXPECT_EQ(heard, (std::vector<std::string>{"pressed " + two, "released " + two}));
}

// The first press comes from peer 1 and the second from peer 2, and peer 0 judges the result by
// the timer's target tick.
TEST(SimpleStations, ASecondPressWhileDownRestartsTheTimerForTheSecondPlayer) {
    Crew crew;
    testkit::ScopedPrefab button{"test/Button", [](engine::GameObject& go) {
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     // The release time has to outlast the 20 steps and the
                                     // arrival of the second press; otherwise the button would
                                     // come up in between and the second press would be an
                                     // ordinary first one.
                                     go.AddComponent<SimpleButton>()->releaseTime = 2.0f;
                                     go.SetActive(true);
                                 }};
    NetworkId id = crew.Spawn(0, button);
    auto at = [&](int i) { return testkit::Find<SimpleButton>(crew.c.Runner(i), id); };
    crew.c.In(1, [&] { at(1)->Interact(crew.Hands(1)); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(0, [&] { return at(0)->IsActivated(); }); }));
    // Peer 1 lets go before the second press, so from here the button is held down by its timer
    // and not by an interaction.
    crew.c.In(1, [&] { at(1)->EndInteract(); });
    const int firstTarget = crew.c.In(0, [&] { return at(0)->ReleaseTimer.Get().targetTick; });
    crew.c.Step(20);
    crew.c.In(2, [&] { at(2)->Interact(crew.Hands(2)); });
    // The wait is on the last player, because IsActivated has been true since the first press and
    // would end it at once.
    ASSERT_TRUE(crew.c.StepUntil(
        [&] { return crew.c.In(0, [&] { return at(0)->LastPlayerToActivate.Get(); }) == crew.Player(2); }));
    EXPECT_TRUE(crew.c.In(0, [&] { return at(0)->IsActivated(); }));
    // A later target tick shows that the second press set the timer anew and did not just change
    // the player's name on the old one.
    EXPECT_GT(crew.c.In(0, [&] { return at(0)->ReleaseTimer.Get().targetTick; }), firstTarget);
}

class SimpleIndicatorTest : public testkit::WorldFixture {};

TEST_F(SimpleIndicatorTest, RaisesOnlyOnAChangeOfState) {
    struct Case {
        std::vector<bool> calls;
        std::string heard;
    };
    // A new lamp has no state yet, so even a first call with false is heard. In the third row the
    // calls on, on, off, off, on give "on off on", as the second and fourth repeat the state
    // before them.
    const Case cases[] = {
        {{false}, "off"},
        {{true}, "on"},
        {{true, true, false, false, true}, "on off on"},
        {{false, false}, "off"},
    };
    for (const Case& k : cases) {
        // Each case needs its own lamp. On a shared one, the on state left by the second case
        // would silence the first calls of the third, which would then hear only "off on".
        auto* lamp = engine::GameObject::Create("Lamp")->AddComponent<Orvane::Interactable::SimpleIndicator>();
        std::string heard;
        lamp->onActive.AddListener(engine::Unowned([&] { heard += heard.empty() ? "on" : " on"; }));
        lamp->onDeactive.AddListener(engine::Unowned([&] { heard += heard.empty() ? "off" : " off"; }));
        for (bool call : k.calls) lamp->SetActive(call);
        EXPECT_EQ(heard, k.heard);
        engine::GameObject::Destroy(lamp->gameObject());
    }
}

TEST(SimpleStations, AScreenKeptToTheMasterRefusesEveryOtherPlayer) {
    Crew crew;
    for (bool masterOnly : {false, true}) {
        // The flag is part of the template, so the template is built again for each value, and its
        // scope ends with the round.
        testkit::ScopedPrefab screen{"test/Screen", [masterOnly](engine::GameObject& go) {
                                         go.SetActive(false);
                                         go.AddComponent<AuthorityHandler>();
                                         go.AddComponent<ViewUIOpenInteractable>()->isMasterClientOnly = masterOnly;
                                         go.SetActive(true);
                                     }};
        NetworkId id = crew.Spawn(0, screen);
        for (int peer = 0; peer < crew.c.Count(); ++peer) {
            const bool allowed = crew.c.In(peer, [&] {
                InteractFailureType f;
                return testkit::Find<ViewUIOpenInteractable>(crew.c.Runner(peer), id)->CanInteract(crew.Hands(peer), f);
            });
            // With the flag off every peer is let in; with it on only peer 0, the master here, is.
            EXPECT_EQ(allowed, !masterOnly || peer == 0) << "peer " << peer << (masterOnly ? " master only" : "");
        }
        // The screen is despawned while its template is still in scope, and the steps let that
        // reach the peers before the next round reuses the name.
        crew.c.In(0, [&] { crew.c.Runner(0)->Despawn(crew.c.Runner(0)->FindObject(id)); });
        crew.c.Step(3);
    }
}

namespace {

// Copies of the object named `name` that peer `peer` knows of.
int CopiesOf(testkit::GameCluster& c, int peer, const std::string& name) {
    // This matches by prefix, so a copy whose name has something added after the given text is
    // counted too.
    return c.In(peer, [&] {
        int n = 0;
        for (auto* o : c.Runner(peer)->GetAllNetworkObjects())
            if (o->gameObject()->name().rfind(name, 0) == 0) ++n;
        return n;
    });
}

} // namespace

// First the spawner is called directly, then through the station's penalty handling. The copies
// add up over both halves, so the later counts include the first two peels.
TEST(SideEffectSpawner, QueuedSpawnsAreMadeAtItsRootOnTheNextTickAndAnnouncedOnce) {
    Crew crew;
    testkit::ScopedPrefab peel("prefabs/items/BananaPeel.prefab.json");
    testkit::ScopedPrefab planter{"test/Planter", [](engine::GameObject& go) {
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      auto* station = go.AddComponent<Orvane::Interactable::InteractableToyComponent>();
                                      auto* root = engine::GameObject::Create("Root");
                                      root->transform()->SetParent(go.transform());
                                      // The root sits 1 above the planter, which is what the
                                      // height check of the peels relies on: a peel made at the
                                      // planter's own origin would fail it.
                                      root->transform()->SetLocalPosition({0, 1, 0});
                                      auto* spawner = go.AddComponent<InteractableSideEffectSpawner>();
                                      spawner->SpawnRoot = root->transform();
                                      // The station gets its spawner here; the penalty in the
                                      // second half is handed to the station and reaches the
                                      // spawner by this link.
                                      station->InteractableSideEffectSpawner = spawner;
                                      go.SetActive(true);
                                  }};
    NetworkId id = crew.Spawn(0, planter);
    auto spawnerAt = [&](int i) { return testkit::Find<InteractableSideEffectSpawner>(crew.c.Runner(i), id); };
    int announced = 0;
    crew.c.In(0, [&] {
        spawnerAt(0)->OnSpawn.AddListener(engine::Unowned([&] { ++announced; }));
        auto* prefab = engine::AssetDatabase::LoadPrefab("prefabs/items/BananaPeel.prefab.json");
        ASSERT_NE(prefab, nullptr);
        spawnerAt(0)->SpawnObject(prefab, 2);
        // A request for none. Together the two calls must give 2 peels and a single announcement,
        // so this one adds neither.
        spawnerAt(0)->SpawnObject(prefab, 0);
    });
    ASSERT_TRUE(crew.c.StepUntil([&] { return CopiesOf(crew.c, 1, "BananaPeel") == 2; }));
    crew.c.Step(3);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(CopiesOf(crew.c, 0, "BananaPeel"), 2);
    // Both requests must have left the queue, the one for zero included.
    EXPECT_EQ(crew.c.In(0, [&] { return spawnerAt(0)->PendingInstructions(); }), 0u);
    crew.c.In(1, [&] {
        for (auto* o : crew.c.Runner(1)->GetAllNetworkObjects())
            if (o->gameObject()->name().rfind("BananaPeel", 0) == 0) {
                EXPECT_NEAR(o->transform()->position().y, 1.0f, 1e-4);
            }
    });

    // A station's spawn side effect goes through its spawner after the effect's delay.
    auto* effect = crew.c.In(0, [&] {
        auto* e = engine::Asset::CreateInstance<SpawnObjectTaskSideEffectSO>();
        e->Object = engine::AssetDatabase::LoadPrefab("prefabs/items/BananaPeel.prefab.json");
        e->Quantity = 3;
        // The delay must be longer than the two steps after the penalty, during which the count
        // has to stay at 2.
        e->Duration = 0.5f;
        return e;
    });
    crew.c.In(0, [&] {
        testkit::Find<Orvane::Interactable::InteractableToyComponent>(crew.c.Runner(0), id)->HandleTaskPenalty(effect, {});
    });
    crew.c.Step(2);
    EXPECT_EQ(CopiesOf(crew.c, 0, "BananaPeel"), 2) << "nothing before the delay";
    // The 2 peels from before and the 3 new ones make 5, counted on peer 2, so the copies must
    // have reached a peer that took no part in the spawn.
    ASSERT_TRUE(crew.c.StepUntil([&] { return CopiesOf(crew.c, 2, "BananaPeel") == 5; }, 60 * 4));
    EXPECT_TRUE(crew.c.log.Contains(engine::LogType::Log, "Spawning 3 of BananaPeel at"));
    // Announcements go by request and not by copy: 2 peels gave the first, 3 peels the second.
    EXPECT_EQ(announced, 2);
}
