// Worn items: their effects last exactly while worn, a second item of a slot throws the first
// off, every peer knows what is worn, and the remover station takes the first listed slot.
#include "tests/game/interactable/InteractableFixture.h"

#include "game/interactable/SimpleStations.h"
#include "game/interactable/pickupable/Wearable.h"
#include "game/mission/ItemDefinitions.h"
#include "engine/physics/Rigidbody.h"

#include <functional>

using namespace interact_test;
using engine::net::NetworkId;
using Orvane::Wearable::PlayerWearableController;
using Orvane::Wearable::Wearable;
using Slot = Orvane::Mission::WearableSlotType;

namespace {

// Keeps the targets reported by a player's hands, in order and with repeats, so a test can check
// both which and how many. Hits are ignored because wearables are put on by interaction.
class WearerListener : public engine::Behaviour, public PlayerInteractController::IInteractListener {
    ENGINE_COMPONENT(WearerListener)
public:
    std::vector<Orvane::Interactable::IPlayerTargetable*> targets;
    void OnDidInteract(Orvane::Interactable::IPlayerTargetable* t) override { targets.push_back(t); }
    void OnDidHitWithPickupable(Orvane::Interactable::IPlayerTargetable*) override {}
};

// Adds to the crew a hat and a toolbelt kind for each peer, with prefabs for both. Its helpers
// name the peer they look from and, where needed, the player they look at, so that one peer can
// act and another can check.
struct Wardrobe {
    Crew crew;
    struct Kinds {
        WearableSO* hat = nullptr;
        WearableSO* belt = nullptr;
    };
    std::vector<Kinds> kinds;
    Kinds& Here() {
        // Finds the peer from the current world's address; outside any peer's world it throws
        // rather than return another peer's configs.
        for (int i = 0; i < crew.c.Count(); ++i)
            if (&crew.c.World(i) == &engine::World::Require()) return kinds.at(static_cast<size_t>(i));
        throw std::logic_error("no peer's world is current");
    }
    // Here() runs as each copy is built, so a peer's copy gets the config from its own world.
    // `kinds` must be filled before the first spawn.
    testkit::ScopedPrefab hat{"test/Hat", [this](engine::GameObject& go) { Build(go, Here().hat); }};
    testkit::ScopedPrefab belt{"test/Belt", [this](engine::GameObject& go) { Build(go, Here().belt); }};

    // Static, with the config passed in, so that a test can build a variant of the hat on top of
    // it. Config and visual are in place before the object becomes active.
    static void Build(engine::GameObject& go, WearableSO* config) {
        go.SetActive(false);
        go.AddComponent<AuthorityHandler>();
        auto* w = go.AddComponent<Wearable>();
        w->Config = config;
        auto* visual = engine::GameObject::Create("Visual");
        visual->transform()->SetParent(go.transform());
        w->Visual = visual;
        go.SetActive(true);
    }

    Wardrobe() {
        for (int i = 0; i < crew.c.Count(); ++i)
            kinds.push_back(crew.c.In(i, [&] {
                auto& k = crew.Here();
                Kinds out;
                out.hat = engine::Asset::CreateInstance<WearableSO>();
                // The hat carries two effects but only one applies to the wearer, which is why the
                // tests expect one effect on a player with a hat. The belt below gets none, so
                // wearing it does not change that count.
                out.hat->Slot = Slot::Hat;
                out.hat->WearingSideEffects = {k.dizzy, k.lockout}; // the station effect is not the wearer's
                out.belt = engine::Asset::CreateInstance<WearableSO>();
                out.belt->Slot = Slot::Toolbelt;
                return out;
            }));
    }
    Wearable* At(int peer, NetworkId id) { return testkit::Find<Wearable>(crew.c.Runner(peer), id); }
    PlayerWearableController* Slots(int viewer, int owner) {
        return crew.c.In(viewer, [&] {
            // Looks up the owner's player in the viewer's world, so the slots returned are that
            // viewer's copy.
            return PlayerSystem::Instance()->GetPlayer(crew.Player(owner))->GetComponent<PlayerWearableController>();
        });
    }
    void Wear(int peer, NetworkId id) {
        // Runs on the wearer's own peer with its own hands, as a player would do it.
        crew.c.In(peer, [&] { At(peer, id)->Wear(crew.Hands(peer)); });
    }
    bool Wears(int viewer, int owner, Slot slot) {
        return crew.c.In(viewer, [&] { return Slots(viewer, owner)->HasWearable(slot); });
    }
};

} // namespace

TEST(Wearables, AWornItemsPlayerEffectsLastUntilItIsTakenOff) {
    Wardrobe w;
    NetworkId hat = w.crew.Spawn(0, w.hat);
    w.Wear(2, hat);
    // Peer 0 spawned the hat, peer 2 wears it and peer 1 watches, so what is seen here has crossed
    // between peers.
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.Wears(1, 2, Slot::Hat); }));
    EXPECT_EQ(w.crew.EffectsOn(1, 2), 1) << "only the player effect reaches the wearer";
    EXPECT_EQ(w.crew.c.In(2, [&] { return w.At(2, hat)->ActiveSideEffectIds.Count(); }), 1);
    EXPECT_FALSE(w.crew.c.In(1, [&] { return w.At(1, hat)->Visual->activeSelf(); })) << "worn, its world visual hides";
    EXPECT_NE(w.crew.c.In(1, [&] { return w.Slots(1, 2)->WornVisual(Slot::Hat); }), nullptr)
        << "every peer shows the worn copy";
    EXPECT_FALSE(w.crew.c.In(1, [&] { return w.At(1, hat)->CanPickup(w.crew.Hands(1)); }));

    w.Wear(1, hat); // worn by an active player: refused
    // A refusal shows only as nothing changing. The 30 steps give a wrongly accepted request time
    // to arrive before the checks.
    w.crew.c.Step(30);
    EXPECT_TRUE(w.Wears(0, 2, Slot::Hat));
    EXPECT_FALSE(w.Wears(0, 1, Slot::Hat));

    w.crew.c.In(2, [&] { w.At(2, hat)->Drop(); });
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return !w.Wears(1, 2, Slot::Hat); }));
    // The slot empties first as seen by peer 1; a few more steps let the end of the effects arrive
    // too.
    w.crew.c.Step(3);
    EXPECT_EQ(w.crew.EffectsOn(1, 2), 0) << "its effects end with it";
    EXPECT_EQ(w.crew.c.In(2, [&] { return w.At(2, hat)->ActiveSideEffectIds.Count(); }), 0);
    EXPECT_TRUE(w.crew.c.In(1, [&] { return w.At(1, hat)->Visual->activeSelf(); }));
    EXPECT_EQ(w.crew.c.In(1, [&] { return w.Slots(1, 2)->WornVisual(Slot::Hat); }), nullptr);
}

TEST(Wearables, ASecondHatThrowsTheFirstOffAndSwapsTheirEffects) {
    Wardrobe w;
    NetworkId first = w.crew.Spawn(0, w.hat);
    NetworkId second = w.crew.Spawn(0, w.hat);
    w.Wear(2, first);
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.Wears(0, 2, Slot::Hat); }));
    w.Wear(2, second);
    // Waits on the second hat's holder. Asking whether the hat slot is filled would pass at once,
    // since the first hat still fills it.
    ASSERT_TRUE(w.crew.c.StepUntil([&] {
        return w.crew.c.In(0, [&] { return w.At(0, second)->HoldingPlayer.Get(); }) == w.crew.Player(2);
    }));
    w.crew.c.Step(3);
    EXPECT_TRUE(w.crew.c.In(0, [&] { return w.At(0, first)->HoldingPlayer.Get().IsNone(); }));
    // Both sides are peer 1's own copies, so the pointers are equal only if the slot holds the
    // second hat.
    EXPECT_EQ(w.crew.c.In(1, [&] { return w.Slots(1, 2)->GetWearable(Slot::Hat); }),
              w.crew.c.In(1, [&] { return w.At(1, second); }));
    // Both hats give the same effect, so a count of 2 would mean the first hat's had stayed
    // behind; the empty id list below confirms that it was the first that let go.
    EXPECT_EQ(w.crew.EffectsOn(0, 2), 1) << "one hat's effect, the second's";
    EXPECT_EQ(w.crew.c.In(2, [&] { return w.At(2, first)->ActiveSideEffectIds.Count(); }), 0);
}

TEST(Wearables, TheRemoverTakesTheFirstListedSlotThePlayerFills) {
    Wardrobe w;
    testkit::ScopedPrefab remover{"test/Remover", [](engine::GameObject& go) {
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<Orvane::Interactable::WearableRemoverComponent>()
                                          ->RequiredWearableSlots = {Slot::Toolbelt, Slot::Hat};
                                      go.SetActive(true);
                                  }};
    NetworkId station = w.crew.Spawn(0, remover);
    auto stationAt = [&](int i) {
        return testkit::Find<Orvane::Interactable::WearableRemoverComponent>(w.crew.c.Runner(i), station);
    };
    EXPECT_FALSE(w.crew.c.In(2, [&] { return stationAt(2)->IsPickable(w.crew.Hands(2)); })) << "nothing to take";
    NetworkId hat = w.crew.Spawn(0, w.hat);
    NetworkId belt = w.crew.Spawn(0, w.belt);
    w.Wear(2, hat);
    w.Wear(2, belt);
    // Both items must be visible on peer 2 itself, because its own view decides what the station
    // offers it.
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.Wears(2, 2, Slot::Hat) && w.Wears(2, 2, Slot::Toolbelt); }));
    EXPECT_TRUE(w.crew.c.In(2, [&] { return stationAt(2)->IsPickable(w.crew.Hands(2)); }));

    w.crew.c.In(2, [&] { stationAt(2)->Interact(w.crew.Hands(2)); });
    // Watched from peer 0, though peer 2 interacts, so the removal must have been replicated.
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return !w.Wears(0, 2, Slot::Toolbelt); }));
    w.crew.c.Step(3);
    EXPECT_TRUE(w.Wears(0, 2, Slot::Hat)) << "only the toolbelt comes off";
    EXPECT_TRUE(w.crew.c.In(0, [&] { return w.At(0, belt)->HoldingPlayer.Get().IsNone(); }));
}

// The hands' Interact on a wearable: the player puts it on, every peer sees it worn, the
// hands' listeners hear of it, and a second item of the slot throws the first off along the
// wearer's look. A wearable somebody else has on stays theirs.
TEST(Wearables, TheHandsPutOnWhatTheyInteractWithAndAnotherOfTheSlotThrowsTheFirstOff) {
    Wardrobe w;
    testkit::ScopedPrefab fallingHat{"test/FallingHat", [&w](engine::GameObject& go) {
                                         Wardrobe::Build(go, w.Here().hat);
                                         auto* body = go.AddComponent<engine::physics::Rigidbody>();
                                         // Gravity is off so that the velocity measured later
                                         // comes from the throw and not from falling.
                                         body->SetUseGravity(false);
                                         go.GetComponent<Wearable>()->Rigidbody = body;
                                     }};
    WearerListener* listener = nullptr;
    // The returned handle keeps hold of the registration and is disposed at the end of the test.
    // The listener is attached to player 1's hands on peer 1, so only interactions made there are
    // heard.
    auto handle = w.crew.c.In(1, [&] {
        listener = engine::GameObject::Create("Listener")->AddComponent<WearerListener>();
        return w.crew.Hands(1)->AddInteractListener(listener);
    });
    WearerListener& heard = *listener;
    NetworkId first = w.crew.Spawn(0, fallingHat);
    NetworkId second = w.crew.Spawn(0, w.hat);
    NetworkId belt = w.crew.Spawn(0, w.belt);
    auto interact = [&](int peer, NetworkId id) {
        // Hands and target are both the acting peer's own copies; the result is whatever the hands
        // report for the attempt.
        return w.crew.c.In(peer, [&] { return w.crew.Hands(peer)->InteractWithTarget(w.At(peer, id)); });
    };
    auto everyPeer = [&](const std::function<bool(int)>& holds) {
        // The condition is checked inside each peer's world with that peer's index, and stops at
        // the first peer where it fails.
        for (int i = 0; i < w.crew.c.Count(); ++i)
            if (!w.crew.c.In(i, [&] { return holds(i); })) return false;
        return true;
    };
    auto wornBy = [&](int viewer, NetworkId id) { return w.At(viewer, id)->HoldingPlayer.Get(); };

    EXPECT_TRUE(interact(1, first)) << "an Interact on a wearable uses the tick";
    ASSERT_TRUE(w.crew.c.StepUntil([&] {
        return everyPeer([&](int i) { return w.Slots(i, 1)->GetWearable(Slot::Hat) == w.At(i, first); });
    })) << "every peer shows the hat on its wearer";
    // Exactly one report, naming peer 1's own copy of the hat.
    EXPECT_EQ(heard.targets, (std::vector<Orvane::Interactable::IPlayerTargetable*>{w.crew.c.In(1, [&] { return w.At(1, first); })}));
    EXPECT_EQ(w.crew.EffectsOn(0, 1), 1);

    // Another player's Interact on it changes nothing.
    EXPECT_TRUE(interact(2, first));
    w.crew.c.Step(30);
    EXPECT_TRUE(everyPeer([&](int i) { return wornBy(i, first) == w.crew.Player(1); }));
    EXPECT_FALSE(w.Wears(0, 2, Slot::Hat));

    // A second hat: the first is thrown off forward along the wearer's look (the ape faces +z).
    EXPECT_TRUE(interact(1, second));
    ASSERT_TRUE(w.crew.c.StepUntil([&] {
        // Both halves must hold on each peer: the new hat in the slot, and no holder on the old
        // one. The slot alone could change while the first hat still named its wearer.
        return everyPeer([&](int i) {
            return w.Slots(i, 1)->GetWearable(Slot::Hat) == w.At(i, second) && wornBy(i, first).IsNone();
        });
    }));
    // Read on the wearer's peer. With the ape facing +z, the speed must lie along z, with almost
    // none sideways along x.
    engine::Vector3 thrown = w.crew.c.In(1, [&] { return w.At(1, first)->Rigidbody->velocity(); });
    EXPECT_GT(thrown.z, 0.5f);
    EXPECT_NEAR(thrown.x, 0.0f, 0.05f);
    EXPECT_TRUE(w.crew.c.In(0, [&] { return w.At(0, first)->Visual->activeSelf(); })) << "lying again, it shows";
    EXPECT_EQ(w.crew.EffectsOn(0, 1), 1) << "one hat's effect";

    // A toolbelt fills its own slot beside the hat.
    EXPECT_TRUE(interact(1, belt));
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return everyPeer([&](int i) { return w.Slots(i, 1)->HasToolbelt(); }); }));
    EXPECT_TRUE(everyPeer([&](int i) { return w.Slots(i, 1)->GetWearable(Slot::Hat) == w.At(i, second); }));
    // Three reports for first hat, second hat and belt. The attempt by peer 2 is missing because
    // it went through other hands.
    EXPECT_EQ(heard.targets.size(), 3u);
    // Ends the registration while the hands and the listener still exist.
    handle->Dispose();
}
