// Items that tasks are played with, and run-time tags: a travel placed tick by tick and ended
// on time (at once when it has no duration), slotted items kept out of reach, a package whose
// expiry swaps its kind on every peer and is written only where the package is owned; tags
// added and removed as a set, carried over by a transmuter, and a holder that parks, shows and
// throws out an item.
#include "tests/game/interactable/ItemsFixture.h"

#include "engine/base/Exceptions.h"

#include <cmath>

using namespace items_test;

// Six units in one second at sixty ticks a second make 0.1 units a tick, so x divided by 6 gives
// the fraction of the time that has passed.
TEST(TaskItems, ATravelIsPlacedTickByTickAndEndsOnTheTickItsTimeRunsOut) {
    Ship s(1);
    const NetworkId id = s.Spawn(0, s.plug);
    auto* plug = s.At<Orvane::Interactable::ConnectConduitPlugPickupable>(0, id);
    s.c.In(0, [&] {
        plug->transform()->SetPosition({0, 0, 0});
        plug->TravelToPosition({6, 0, 0}, 1.0f);
    });
    EXPECT_TRUE(plug->IsTraveling.Get());
    EXPECT_TRUE(plug->RigidBody()->isKinematic());
    std::vector<float> fractions;
    ASSERT_TRUE(s.c.StepUntil([&] {
        const float x = plug->transform()->position().x / 6.0f;
        // Only a changed value is recorded, so asking the condition twice without a move in
        // between does not inflate the count.
        if (plug->IsTraveling.Get() && (fractions.empty() || x != fractions.back())) fractions.push_back(x);
        return !plug->IsTraveling.Get();
    }));
    // The wait ends on the step that clears IsTraveling, whose position was not recorded above; it
    // is added here if it is new.
    const float x = plug->transform()->position().x / 6.0f;
    if (fractions.empty() || x != fractions.back()) fractions.push_back(x);
    // The last of the sixty is 59/60, which is x = 5.9: a timed travel ends without a placement at
    // the destination itself.
    ASSERT_EQ(fractions.size(), 60u) << "placed at 0, 1/60, ... 59/60";
    for (size_t i = 0; i < fractions.size(); ++i)
        EXPECT_NEAR(fractions[i], static_cast<float>(i) / 60.0f, 1e-4f) << i;
    EXPECT_FALSE(plug->RigidBody()->isKinematic()) << "free to fall once it ends";
}

TEST(TaskItems, ATravelWithoutDurationEndsAtTheDestinationAtOnce) {
    Ship s(1);
    const NetworkId id = s.Spawn(0, s.plug);
    auto* plug = s.At<Orvane::Interactable::ConnectConduitPlugPickupable>(0, id);
    s.c.In(0, [&] { plug->TravelToPosition({0, 3, 0}, 0.0f); });
    // No step runs between the call and the checks, so the end, the release of the body and the
    // placement all have to happen inside TravelToPosition.
    EXPECT_FALSE(plug->IsTraveling.Get());
    EXPECT_FALSE(plug->RigidBody()->isKinematic());
    EXPECT_NEAR(plug->transform()->position().y, 3.0f, 1e-5f);
}

TEST(TaskItems, PickingAPlugUpStopsItsTravelAndASlottedOneCannotBeTaken) {
    Ship s(2);
    const NetworkId plugId = s.Spawn(0, s.plug);
    const NetworkId partId = s.Spawn(0, s.part);
    // Five seconds leave the travel under way when peer 1 takes the plug, so the pick-up is what
    // ends it.
    s.c.In(0, [&] { s.At<Orvane::Interactable::ConnectConduitPlugPickupable>(0, plugId)->TravelToPosition({0, 0, 9}, 5.0f); });
    s.PickUp(1, plugId);
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.At<Orvane::Interactable::ConnectConduitPlugPickupable>(0, plugId)->IsTraveling.Get(); }));
    s.c.In(1, [&] { s.At<P::Pickupable>(1, plugId)->Drop(nullptr, true, false, 1.0f); });
    // Peer 0 must see the plug free before the cases start, since each begins by asking on peer 0
    // whether the item can be taken.
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.At<P::Pickupable>(0, plugId)->IsHeld(); }));

    EXPECT_EQ(s.At<Orvane::Interactable::ReplaceItemPickupable>(0, partId)->state.Get(), Orvane::Interactable::ReplaceItemPickupable::State::Normal)
        << "a part spawns whole";
    struct Case {
        const char* what;
        std::function<void()> slot;
        std::function<bool(int)> pickable;
    };
    // The plug is slotted from peer 1, which carried it last; the part was spawned by peer 0 and
    // never carried, hence the nested In(0).
    const std::vector<Case> cases = {
        {"plug", [&] { s.At<Orvane::Interactable::ConnectConduitPlugPickupable>(1, plugId)->SetSlotted(true); },
         [&](int peer) { return s.At<Orvane::Interactable::ConnectConduitPlugPickupable>(peer, plugId)->IsPickable(s.Hands(peer)); }},
        {"part", [&] { s.c.In(0, [&] { s.At<Orvane::Interactable::ReplaceItemPickupable>(0, partId)->SetSlotted(true); }); },
         [&](int peer) { return s.At<Orvane::Interactable::ReplaceItemPickupable>(peer, partId)->IsPickable(s.Hands(peer)); }},
    };
    for (const Case& k : cases) {
        // Shows that the item could be taken before, so the later refusal comes from the slotting
        // alone.
        EXPECT_TRUE(s.c.In(0, [&] { return k.pickable(0); })) << k.what;
        s.c.In(1, k.slot);
        ASSERT_TRUE(s.c.StepUntil([&] { return !s.c.In(0, [&] { return k.pickable(0); }) && !s.c.In(1, [&] { return k.pickable(1); }); }))
            << k.what;
        // A refusal that only lasted while the change was spreading would be over by now; both
        // peers are asked again.
        s.c.Step(5);
        EXPECT_FALSE(s.c.In(1, [&] { return k.pickable(1); }) || s.c.In(0, [&] { return k.pickable(0); }))
            << k.what << ": nobody holds it, yet it stays put";
    }
}

TEST(TaskItems, APackagesExpirySwapsItsKindEverywhereAndOnlyItsOwnerWritesIt) {
    Ship s;
    const NetworkId id = s.Spawn(1, s.parcel);
    // The expected kind is looked up on each peer through Here(), run inside In(i), because Type
    // is compared with that peer's own content object.
    auto kindEverywhere = [&](auto pick) {
        for (int i = 0; i < 3; ++i)
            if (s.At<Orvane::Interactable::PackagePickupable>(i, id)->Type.Get() != s.c.In(i, [&] { return pick(s.Here()); })) return false;
        return true;
    };
    // Asked by a peer that holds neither of its stations: refused. Asked by the master, who
    // does not own it: the owner writes it.
    s.c.In(2, [&] { s.At<Orvane::Interactable::PackagePickupable>(2, id)->RequestSetExpired(true); });
    // The logged refusal marks the moment the request was handled; checked earlier, IsExpired
    // could be false merely for lack of time.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.log.Contains(engine::LogType::Warning, "Rpc_SetExpired refused"); }));
    EXPECT_FALSE(s.At<Orvane::Interactable::PackagePickupable>(1, id)->IsExpired.Get());
    s.c.In(0, [&] { s.At<Orvane::Interactable::PackagePickupable>(0, id)->RequestSetExpired(true); });
    ASSERT_TRUE(s.c.StepUntil([&] { return kindEverywhere([](Content& k) { return k.spoiled; }); }));
    s.c.In(1, [&] { s.At<Orvane::Interactable::PackagePickupable>(1, id)->RequestSetExpired(false); });
    ASSERT_TRUE(s.c.StepUntil([&] { return kindEverywhere([](Content& k) { return k.parcel; }); })) << "its first kind again";

    // A request addressed to a peer that does not own it changes nothing.
    s.c.In(2, [&] { s.At<Orvane::Interactable::PackagePickupable>(2, id)->Rpc_SetExpired(s.Player(0), true); });
    // The test has no event to wait for here, so a fixed number of steps passes before every peer
    // is checked.
    s.c.Step(30);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.At<Orvane::Interactable::PackagePickupable>(i, id)->IsExpired.Get()) << i;
}

TEST(TaskItems, RunTimeTagsAreASetOfAtMostSixteenBesideTheBaseTags) {
    Ship s(1);
    const NetworkId id = s.Spawn(0, s.veg);
    s.c.In(0, [&] {
        auto* veg = s.At<P::Pickupable>(0, id);
        Content& k = s.Here();
        // Fresh is now both a base tag and a run-time tag, which lets the removal below show that
        // the two lists are kept apart.
        veg->BaseTags = {k.Fresh()};
        EXPECT_EQ(veg->AdditionalTags(), (std::vector<PickupableTagSO*>{k.Raw(), k.Fresh()})) << "its starting tags";
        veg->AddTag(k.Raw());
        veg->RemoveTag(k.Chopped());
        EXPECT_EQ(veg->AdditionalTagIds.Count(), 2) << "a second add and an absent removal change nothing";
        veg->RemoveTag(k.Fresh());
        EXPECT_TRUE(veg->HasTag(k.Fresh())) << "still a base tag";
        EXPECT_FALSE(veg->HasTag(k.Chopped()));
        EXPECT_EQ(veg->AllTags(), (std::vector<PickupableTagSO*>{k.Fresh(), k.Raw()})) << "base tags first";

        // Raw is the one run-time tag left, and t from 1 to 15 adds fifteen: 1 + 15 = 16. The base
        // tag Fresh does not count towards the limit.
        for (size_t t = 1; t < 16; ++t) veg->AddTag(k.tags[t]);
        ASSERT_EQ(veg->AdditionalTagIds.Count(), 16);
        EXPECT_THROW(veg->AddTag(k.tags[16]), engine::InvalidOperationException);
        EXPECT_EQ(veg->AdditionalTagIds.Count(), 16);
        EXPECT_FALSE(veg->HasTag(k.tags[16]));
    });
}

TEST(TaskItems, ATransmuterCarriesTheTagsOverAndTheHolderParksShowsAndThrowsTheItem) {
    for (bool transfer : {true, false}) {
        SCOPED_TRACE(transfer ? "tags carried over" : "tags left behind");
        Ship s(2);
        s.transferTags = transfer;
        const NetworkId galleyId = s.Spawn(0, s.galley);
        const NetworkId vegId = s.Spawn(0, s.veg);
        auto holder = [&](int peer) { return s.At<Orvane::Interactable::InteractablePickupableHolder>(peer, galleyId); };
        // Gives one entry per tag switch in the item's hierarchy, inactive ones included. The
        // first follows Chopped; the second asks for a doubled tag and stays off.
        auto switches = [&](int peer, NetworkId id) {
            return s.c.In(peer, [&] {
                std::vector<bool> on;
                for (auto* sw : s.At<P::Pickupable>(peer, id)->gameObject()->GetComponentsInChildren<Orvane::Interactable::PickupableTagController>(true))
                    on.push_back(sw->IsActive());
                return on;
            });
        };
        EXPECT_EQ(switches(1, vegId), (std::vector<bool>{false, false})) << "not chopped; a doubled tag never matches";

        s.c.In(0, [&] { EXPECT_TRUE(holder(0)->HoldItem(s.At<P::Pickupable>(0, vegId))); });
        EXPECT_FALSE(s.c.In(1, [&] { return holder(1)->HoldItem(s.At<P::Pickupable>(1, vegId)); })) << "not its owner";
        ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(1, [&] { return holder(1)->HeldPickupable() == s.At<P::Pickupable>(1, vegId); }); }));
        EXPECT_TRUE(s.At<P::Pickupable>(1, vegId)->IsHidden.Get());

        // Tagged on the owner, switched on every peer.
        s.c.In(0, [&] { s.At<P::Pickupable>(0, vegId)->AddTag(s.Here().Chopped()); });
        ASSERT_TRUE(s.c.StepUntil([&] { return switches(1, vegId) == std::vector<bool>{true, false}; }));

        // Into a crate: raw goes, chopped stays once.
        const NetworkId crateId = s.c.In(0, [&] {
            // Transmute's result is turned into an id, which both peers can look up; a null result
            // becomes a default id, which the IsValid check below catches.
            engine::GameObject* made = s.At<Orvane::Interactable::PickupableTransmuter>(0, galleyId)
                                           ->Transmute(s.At<P::Pickupable>(0, vegId),
                                                       engine::AssetDatabase::LoadPrefab("prefabs/items/Crate.prefab.json"));
            return made ? made->GetComponent<engine::net::NetworkObject>()->Id() : NetworkId{};
        });
        ASSERT_TRUE(crateId.IsValid());
        ASSERT_TRUE(s.c.StepUntil([&] { return s.Everywhere(crateId) && s.Nowhere(vegId); }));
        // The vegetable had Raw, Fresh and Chopped; without Raw that leaves Fresh and Chopped, in
        // this order. The list is built on peer 1 because it is compared with pointers read there.
        const std::vector<PickupableTagSO*> expected =
            transfer ? s.c.In(1, [&] { return std::vector<PickupableTagSO*>{s.Here().Fresh(), s.Here().Chopped()}; })
                     : std::vector<PickupableTagSO*>{};
        auto tags = [&] { return s.c.In(1, [&] { return s.At<P::Pickupable>(1, crateId)->AdditionalTags(); }); };
        // The tags follow as state, once per interval of ticks each way.
        s.c.Step(2);
        // The result of the wait is not checked, since the comparison after it reports a mismatch.
        // When nothing is carried over there is no change to wait for.
        if (transfer) s.c.StepUntil([&] { return tags() == expected; }, 60);
        EXPECT_EQ(tags(), expected);

        // The holder names an item that is gone: it shows nothing and throws nothing.
        EXPECT_EQ(s.c.In(1, [&] { return holder(1)->HeldPickupable(); }), nullptr);
        // Throwing a missing item returns null but still frees the holder, which peer 1 then sees
        // as empty.
        EXPECT_EQ(s.c.In(0, [&] { return holder(0)->ThrowItem(); }), nullptr);
        ASSERT_TRUE(s.c.StepUntil([&] { return !holder(1)->HasPickupable(); }));

        // The new item parked and thrown out again.
        s.c.In(0, [&] { holder(0)->HoldItem(s.At<P::Pickupable>(0, crateId)); });
        ASSERT_TRUE(s.c.StepUntil([&] { return holder(1)->HoldingPickupableVisual() != nullptr; }));
        P::Pickupable* thrown = s.c.In(0, [&] { return holder(0)->ThrowItem(); });
        // The thrown item is the very object that was parked, made visible and given back to
        // physics, not a new spawn.
        ASSERT_EQ(thrown, s.At<P::Pickupable>(0, crateId));
        EXPECT_FALSE(thrown->IsHidden.Get());
        EXPECT_FALSE(thrown->RigidBody()->isKinematic());
        s.c.Step(1);
        EXPECT_GT(thrown->RigidBody()->velocity().magnitude(), 0.1f) << "on its way";
        ASSERT_TRUE(s.c.StepUntil([&] { return !holder(1)->HasPickupable(); }));
        for (int i = 0; i < 2; ++i) EXPECT_EQ(holder(i)->HoldingPickupableVisual(), nullptr) << i;
    }
}

TEST(TaskItems, APredictedHoldHidesTheShownItemUntilItIsCleared) {
    Ship s(1);
    const NetworkId galleyId = s.Spawn(0, s.galley);
    const NetworkId a = s.Spawn(0, s.veg), b = s.Spawn(0, s.veg);
    // All of this runs on one peer within a single In call and without a step, so each call must
    // change the visuals at once.
    s.c.In(0, [&] {
        auto* holder = s.At<Orvane::Interactable::InteractablePickupableHolder>(0, galleyId);
        holder->HoldItem(s.At<P::Pickupable>(0, a));
        ASSERT_NE(holder->HoldingPickupableVisual(), nullptr);
        EXPECT_TRUE(holder->ShouldRender());
        holder->PredictivelyHoldItem(s.At<P::Pickupable>(0, b));
        EXPECT_NE(holder->PredictiveHoldingPickupableVisual(), nullptr);
        // The visual of the held item is switched off, not destroyed, so the same object can be
        // shown again after a rollback.
        EXPECT_FALSE(holder->HoldingPickupableVisual()->activeSelf());
        // The names pair crosswise: PredictiveRollbackDropItem undoes a predicted hold, and
        // PredictiveRollbackHoldItem undoes a predicted drop.
        holder->PredictiveRollbackDropItem();
        EXPECT_EQ(holder->PredictiveHoldingPickupableVisual(), nullptr);
        EXPECT_TRUE(holder->HoldingPickupableVisual()->activeSelf());
        holder->PredictivelyDropItem();
        EXPECT_FALSE(holder->HoldingPickupableVisual()->activeSelf());
        holder->PredictiveRollbackHoldItem();
        EXPECT_TRUE(holder->HoldingPickupableVisual()->activeSelf());
    });
}

TEST(TaskItems, AnItemsOutlineShowsWhileItIsHighlightedAndLapsesWithIt) {
    Ship s(1);
    const NetworkId id = s.Spawn(0, s.veg);
    auto* veg = s.At<P::Pickupable>(0, id);
    EXPECT_FALSE(veg->outline->enabled());
    // Set once and not refreshed, so it runs out within the ten steps of the wait below. The
    // interest highlight further down is instead switched off by an explicit false, which takes
    // effect at once.
    s.c.In(0, [&] { veg->SetLookingHighlight(true); });
    EXPECT_TRUE(veg->outline->enabled());
    ASSERT_TRUE(s.c.StepUntil([&] { return !veg->outline->enabled(); }, 10)) << "not set again: it lapses";
    s.c.In(0, [&] { veg->SetInterestHighlight(true); });
    EXPECT_TRUE(veg->outline->enabled());
    s.c.In(0, [&] { veg->SetInterestHighlight(false); });
    EXPECT_FALSE(veg->outline->enabled());
}

namespace {
// A pick-up or hand-in point that shows its pip on the peer it is asked on.
class DeliveryPoint : public engine::Behaviour, public Orvane::Interactable::IPackageDeliveryPoint {
    ENGINE_COMPONENT(DeliveryPoint)
public:
    // These are plain members and not networked, so each peer's copy of the point has its own
    // pair, and the test sets and reads them per peer.
    bool wanted = true;
    bool shown = false;
    bool ShouldShowPackageTaskPip() const override { return wanted; }
    void ShowPackageTaskPip() override { shown = true; }
    void HidePackageTaskPip() override { shown = false; }
};
} // namespace

TEST(TaskItems, APackagesPipsPointToWhereItsCarrierMustGoNextOnTheCarriersPeerOnly) {
    Ship s;
    testkit::ScopedPrefab point{"items/DeliveryPoint", [](engine::GameObject& go) { go.AddComponent<DeliveryPoint>(); }};
    const NetworkId pickupId = s.Spawn(0, point);
    const NetworkId dropoffId = s.Spawn(0, point);
    const NetworkId parcelId = s.Spawn(1, s.parcel);
    s.c.In(1, [&] {
        s.At<Orvane::Interactable::PackagePickupable>(1, parcelId)->PickupId = pickupId;
        s.At<Orvane::Interactable::PackagePickupable>(1, parcelId)->DropoffId = dropoffId;
    });
    auto shown = [&](int peer) {
        return std::pair{s.At<DeliveryPoint>(peer, pickupId)->shown, s.At<DeliveryPoint>(peer, dropoffId)->shown};
    };
    // The drop counts as done when peer 0 sees no holder, so it has spread beyond the carrier's
    // peer. A failed ASSERT leaves only this lambda, and the test goes on.
    auto drop = [&](int peer) {
        s.c.In(peer, [&] { s.At<P::Pickupable>(peer, parcelId)->Drop(nullptr, true, false, 1.0f); });
        ASSERT_TRUE(s.c.StepUntil([&] { return s.At<P::Pickupable>(0, parcelId)->HoldingPlayer.Get().IsNone(); }));
    };
    s.At<DeliveryPoint>(1, pickupId)->shown = true; // the task shows it while nobody carries the package

    s.PickUp(1, parcelId);
    EXPECT_EQ(shown(1), std::pair(false, true)) << "carried: the hand-in point";
    EXPECT_EQ(shown(2), std::pair(false, false)) << "another peer's pips stay as they were";
    drop(1);
    EXPECT_EQ(shown(1), std::pair(true, false)) << "dropped: back to the pick-up point";

    // A point that does not want its pip shows none.
    s.At<DeliveryPoint>(1, pickupId)->wanted = false;
    s.PickUp(1, parcelId);
    // The hand-in point still wants its pip, but it is not shown either: the pick-up point's
    // refusal covers the carried state as well.
    EXPECT_EQ(shown(1), std::pair(false, false));
    drop(1);
    EXPECT_EQ(shown(1), std::pair(false, false));

    // An expired package leaves the pips alone.
    s.At<DeliveryPoint>(1, pickupId)->wanted = true;
    s.c.In(1, [&] { s.At<Orvane::Interactable::PackagePickupable>(1, parcelId)->RequestSetExpired(true); });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.At<Orvane::Interactable::PackagePickupable>(1, parcelId)->IsExpired.Get(); }));
    s.PickUp(1, parcelId);
    EXPECT_EQ(shown(1), std::pair(false, false));
}
