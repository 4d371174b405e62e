// The fabricator: a use makes an item and hands it to the user, a cooldown separates uses, and
// the cap frees a place only when one of its items is gone.
#include "tests/game/interactable/InteractableFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "game/interactable/FabricatorComponent.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/Wearable.h"
#include "tests/support/game/SessionPeers.h"

#include <algorithm>

using namespace interact_test;
using engine::net::NetworkId;
using Orvane::Interactable::FabricatorComponent;
using Slot = Orvane::Mission::WearableSlotType;

namespace {

// Holds a session and builds a fabricator prefab from item, cooldown and cap. The prefab's lambda
// reads those three through this, so a test sets them before its Spawn, and a Workshop must not be
// copied or moved. They are declared above fabricator so that they are initialised first. The
// helpers below work on one peer's own copy of the fabricator.
struct Workshop {
    Crew crew;
    testkit::ScopedPrefab hat{"prefabs/items/PartyHat.prefab.json"};
    testkit::ScopedPrefab banana{"prefabs/items/Banana.prefab.json"};
    std::string item = "prefabs/items/PartyHat.prefab.json";
    float cooldown = 0;
    std::int32_t cap = 20;
    testkit::ScopedPrefab fabricator{"test/Fabricator", [this](engine::GameObject& go) {
                                         // The object stays inactive while its settings are filled
                                         // in, so activation at the end already finds the chosen
                                         // prefab, cooldown and cap.
                                         go.SetActive(false);
                                         go.AddComponent<AuthorityHandler>();
                                         auto* f = go.AddComponent<FabricatorComponent>();
                                         f->Prefab = engine::AssetDatabase::LoadPrefab(item);
                                         f->CooldownDuration = cooldown;
                                         f->SpawnCap = cap;
                                         go.SetActive(true);
                                     }};
    FabricatorComponent* At(int peer, NetworkId id) { return testkit::Find<FabricatorComponent>(crew.c.Runner(peer), id); }
    // Asks in the peer's own context with that peer's hands and drops the reason for a refusal.
    // The id must already be known to that peer.
    bool CanUse(int peer, NetworkId id) {
        return crew.c.In(peer, [&] {
            InteractFailureType f;
            return At(peer, id)->CanInteract(crew.Hands(peer), f);
        });
    }
    int Made(int peer, NetworkId id) { return crew.c.In(peer, [&] { return At(peer, id)->SpawnedIds.Count(); }); }
    bool WearsHat(int viewer, int owner) {
        return crew.c.In(viewer, [&] {
            return PlayerSystem::Instance()
                ->GetPlayer(crew.Player(owner))
                ->GetComponent<Orvane::Wearable::PlayerWearableController>()
                ->HasWearable(Slot::Hat);
        });
    }
    // Uses it from `peer` and waits for the item to be listed everywhere.
    void Use(int peer, NetworkId id, int madeAfter) {
        crew.c.In(peer, [&] { At(peer, id)->Interact(crew.Hands(peer)); });
        // A timeout ends Use but not the test that called it, because a fatal assertion returns
        // only from its own function.
        ASSERT_TRUE(crew.c.StepUntil([&] {
            // The count is the present length of the list, not a total ever made: after a despawn
            // has emptied it, the next use passes 1 again.
            for (int i = 0; i < crew.c.Count(); ++i)
                if (Made(i, id) != madeAfter) return false;
            return true;
        }));
    }
};

} // namespace

TEST(Fabricator, AUseMakesAnItemForTheUserAndTheCooldownSpacesUses) {
    Workshop w;
    w.cooldown = 2;
    NetworkId id = w.crew.Spawn(0, w.fabricator);
    ASSERT_TRUE(w.CanUse(2, id));
    w.Use(2, id, 1);
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.WearsHat(1, 2); })) << "the made hat is worn by its maker";
    // Peer 1 has not used the fabricator yet, so a refusal here shows that the cooldown is shared
    // by all users and not kept per player.
    EXPECT_FALSE(w.CanUse(1, id));
    // The cooldown runs on the fabricator's owner in whole ticks of the runner.
    const int perSecond = static_cast<int>(1.0f / w.crew.c.Runner(0)->DeltaTime() + 0.5f);
    // The 0.5 added above rounds to the nearest tick count; a quotient such as 59.99 would
    // otherwise be cut to 59.
    w.crew.c.Step(perSecond);
    EXPECT_FALSE(w.CanUse(1, id)) << "1 s after a use with a 2 s cooldown";
    EXPECT_FALSE(w.CanUse(2, id));
    ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.CanUse(1, id); }, perSecond * 2))
        << "allowed once the 2 s are over";
    // The first hat still exists, so it keeps its place and the list grows to 2.
    w.Use(1, id, 2);
}

TEST(Fabricator, AtItsCapItWaitsUntilOneOfItsItemsIsGone) {
    // Worn or carried, a made item frees its place when it despawns.
    for (std::string item : {"prefabs/items/PartyHat.prefab.json", "prefabs/items/Banana.prefab.json"}) {
        SCOPED_TRACE(item);
        // A hat carries a Wearable and a banana does not, so the lookup falls back to Pickupable.
        // It reads peer 1's copy and therefore has to run in peer 1's context.
        auto fabricatorOf = [](Workshop& w, NetworkId made) {
            engine::net::NetworkObject* o = w.crew.c.Runner(1)->FindObject(made);
            if (auto* worn = o->GetComponent<Orvane::Wearable::Wearable>()) return worn->FabricatorId.Get();
            return o->GetComponent<Orvane::Pickupable::Pickupable>()->FabricatorId.Get();
        };
        Workshop w;
        w.item = item;
        w.cap = 1;
        NetworkId id = w.crew.Spawn(0, w.fabricator);
        w.Use(2, id, 1);
        // The cooldown is left at 0 in this test, so the refusals that follow come from the cap of
        // 1.
        w.crew.c.Step(5);
        EXPECT_FALSE(w.CanUse(1, id));
        EXPECT_FALSE(w.CanUse(2, id));
        const NetworkId made = w.crew.c.In(0, [&] { return w.At(0, id)->SpawnedIds.Get(0); });
        EXPECT_EQ(w.crew.c.In(1, [&] { return fabricatorOf(w, made); }), id)
            << "the item knows its fabricator";

        // A peer that does not own the living item cannot free its place.
        w.crew.c.In(1, [&] { w.At(1, id)->RequestRemoveSpawnedId(w.At(1, id)->Object()->StateAuthority(), made); });
        // Ten steps give the request time to reach the fabricator's authority, so an unchanged
        // count means refused and not merely late.
        w.crew.c.Step(10);
        EXPECT_EQ(w.Made(0, id), 1);
        EXPECT_FALSE(w.CanUse(1, id));

        w.crew.c.In(2, [&] { w.crew.c.Runner(2)->Despawn(w.crew.c.Runner(2)->FindObject(made)); });
        ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.Made(0, id) == 0; })) << "its despawn frees the place";
        // The list is seen empty on peer 0 first; peer 1 decides from its own copy, so it gets a
        // wait of its own.
        ASSERT_TRUE(w.crew.c.StepUntil([&] { return w.CanUse(1, id); }));
        w.Use(1, id, 1);
    }
}

TEST(Fabricator, TheCapNeverExceedsWhatItsListHolds) {
    struct Case {
        std::int32_t configured, effective;
    };
    // The result is held within 0 to 64: 65 and 1000 both come down to 64, and -3 becomes 0.
    for (Case k : {Case{0, 0}, Case{20, 20}, Case{64, 64}, Case{65, 64}, Case{1000, 64}, Case{-3, 0}})
        EXPECT_EQ(FabricatorComponent::CapFor(k.configured), k.effective) << k.configured;
}

TEST(Fabricator, TheShipsFabricatorsMakeListedNetworkedItems) {
    session_test::Peers p(1);
    ASSERT_TRUE(p.HostAndJoin(1));
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return ::Player::PlayerController::Local() != nullptr; }); }, 1200));
    // A fatal assertion in this lambda leaves only the lambda, which still skips the name
    // comparison at its end.
    p.In(0, [] {
        std::vector<std::string> made;
        for (auto* f : engine::FindObjectsOfType<FabricatorComponent>()) {
            ASSERT_TRUE(f->Prefab.IsAlive()) << f->gameObject()->name();
            auto* networked = f->Prefab->GetComponent<engine::net::NetworkObject>();
            ASSERT_NE(networked, nullptr) << f->gameObject()->name();
            EXPECT_TRUE(engine::net::NetworkRunner::PrefabIdOf(networked).IsValid()) << "listed as a network prefab";
            EXPECT_TRUE(f->RoomSO.IsAlive()) << f->gameObject()->name();
            made.push_back(f->Prefab->name());
        }
        // Sorting makes the comparison independent of the order in which the objects are found.
        std::sort(made.begin(), made.end());
        // The match is exact, so a second fabricator for an item already listed fails just as a
        // missing one does.
        EXPECT_EQ(made, (std::vector<std::string>{"Banana", "Basketball", "Fuse", "Noodles", "PartyHat", "RationBar", "ReflexHammer",
                                                  "Tomato", "Toolbelt", "Wrench"}));
    });
}
