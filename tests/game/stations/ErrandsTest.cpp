// The errand stations on three peers (0 the master, whose scheduler deals): packages taken at
// a delivery station and handed in at a drop-off on another peer, forged and repeated reports
// refused, deals that place fewer packages, a reset that leaves another station's drop-offs;
// and entering a hub's entrance crediting exactly the entering ape's task.
#include "tests/game/interactable/ItemsFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/core/RoomSO.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/errands/DeliverPackage.h"
#include "game/stations/errands/EnterInteractable.h"

#include <functional>

using namespace items_test;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using namespace Orvane::Core;

namespace {

// One peer's own rooms and task configs. Every peer gets a separate set, so changing a config for
// a test means changing it on each peer.
struct Rooms {
    Orvane::Map::RoomSO* galley = nullptr;
    Orvane::Map::RoomSO* botany = nullptr;
    Orvane::Stations::DeliverPackageTaskSO* deliver = nullptr;
    Orvane::Stations::EnterInteractableTaskSO* enter = nullptr;
};

// Adds the errand prefabs, per-peer content and shorthand for acting and looking on a chosen peer.
// Actions and checks go through c.In, since the objects of a peer are looked up in that peer's
// world.
struct Errands : Ship {
    std::vector<Rooms> rooms;
    // Read by the station prefab each time one is built, so a test that wants another number has
    // to set it before spawning the station.
    int hatches = 2;

    // The content of the peer whose world is current; like Peer(), it works only while one is.
    Rooms& X() { return rooms.at(static_cast<size_t>(Peer())); }
    // Finds the current peer by comparing world addresses. A world that belongs to none of the
    // peers throws, so a lookup made in the wrong place cannot quietly use peer 0's content.
    int Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return i;
        throw std::logic_error("no peer's world is current");
    }

    testkit::ScopedPrefab package{"prefabs/items/Package.prefab.json"};
    testkit::ScopedPrefab station{"errands/Station", [this](engine::GameObject& go) {
                                      // The object stays inactive while components are added and
                                      // wired, so that activation at the end finds the config,
                                      // hatches and prefabs already in place.
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      auto* s = go.AddComponent<DeliverPackageTaskComponent>();
                                      s->TaskConfig = X().deliver;
                                      for (int i = 0; i < hatches; ++i) {
                                          auto* child = engine::GameObject::Create("Hatch");
                                          child->transform()->SetParent(go.transform());
                                          auto* holder = child->AddComponent<InteractablePickupableHolder>();
                                          auto* hatch = child->AddComponent<DeliverPackagePickupComponent>();
                                          hatch->InteractablePickupableHolder = holder;
                                          // Hatch and station point at each other: the hatch needs
                                          // its station here, and the station lists the hatch in
                                          // Pickups, whose order the tests use as the hatch index.
                                          hatch->DeliverPackageTaskComponent = s;
                                          s->Pickups.emplace_back(hatch);
                                      }
                                      auto* parcel = engine::AssetDatabase::LoadPrefab("prefabs/items/Package.prefab.json");
                                      // Both rooms use the same parcel prefab, so a package's
                                      // destination comes from the deal and not from what it looks
                                      // like.
                                      s->RoomPackagePrefabs = {{X().galley, parcel}, {X().botany, parcel}};
                                      go.SetActive(true);
                                  }};
    // Builds a drop-off for one room. Two drop-offs may share a room, as the botany ones do in the
    // placement test.
    void Dropoff(engine::GameObject& go, Orvane::Map::RoomSO* room) {
        go.SetActive(false);
        go.AddComponent<AuthorityHandler>();
        auto* d = go.AddComponent<DeliverPackageDropoffComponent>();
        d->RoomSO = room;
        // Through the base's list, as the map's fields fill it.
        static_cast<Interactable*>(d)->requiredPickupables = {engine::AssetDatabase::Load<PickupableSO>("items/Package.pickupable.json")};
        go.SetActive(true);
    }
    testkit::ScopedPrefab galleyDrop{"errands/GalleyDrop", [this](engine::GameObject& go) { Dropoff(go, X().galley); }};
    testkit::ScopedPrefab botanyDrop{"errands/BotanyDrop", [this](engine::GameObject& go) { Dropoff(go, X().botany); }};

    // Station types are registered before any station is spawned, and then each peer's content is
    // created inside that peer's world and added to its own manifest.
    Errands() {
        RegisterStationTypes();
        for (int i = 0; i < c.Count(); ++i)
            rooms.push_back(c.In(i, [&] {
                Rooms r;
                r.galley = engine::Asset::CreateInstance<Orvane::Map::RoomSO>();
                r.botany = engine::Asset::CreateInstance<Orvane::Map::RoomSO>();
                r.deliver = engine::Asset::CreateInstance<Orvane::Stations::DeliverPackageTaskSO>();
                r.deliver->SetName("Deliver");
                r.deliver->NumPackages = 1;
                r.enter = engine::Asset::CreateInstance<Orvane::Stations::EnterInteractableTaskSO>();
                r.enter->SetName("Enter");
                r.enter->IsAlwaysAvailable = true;
                r.enter->WaitTimeRequiredSeconds = 1;
                TaskManifestSO* m = content.at(static_cast<size_t>(i)).manifest;
                // Both tasks are added in the same order on every peer, which keeps the manifests
                // alike across the network.
                m->Tasks.emplace_back(r.deliver);
                m->Tasks.emplace_back(r.enter);
                // The order matters: the first delivery test expects the galley as the first room
                // when it checks RoomConfigIndex.
                m->Rooms = {r.galley, r.botany};
                return r;
            }));
    }

    template <class T>
    std::uint16_t Deal(NetworkId id, const std::function<BaseTaskSO*(Rooms&)>& config) {
        const std::uint16_t task = c.In(0, [&] {
            // The pool holds just this one station, so the scheduler has no other place to put the
            // task. An id of 0 means that no task was created.
            std::vector<TaskSystem::Station*> pool{At<T>(0, id)};
            return TaskSystem::Instance()->CreateNewTask(config(X()), 600, pool).TaskId;
        });
        EXPECT_NE(task, 0);
        return task;
    }
    bool TaskOver(std::uint16_t task) {
        // Only the master's scheduler is asked. A removed task counts as over too, and existence
        // is tested first so that GetTask is not called for an id that is gone. Tests that care
        // about success therefore also look at the counts or credits.
        return c.In(0, [&] {
            return !TaskSystem::Instance()->DoesTaskExist(task) || TaskSystem::Instance()->GetTask(task).IsComplete();
        });
    }
    template <class T, class F>
    auto On(int peer, NetworkId id, F f) {
        return c.In(peer, [&] {
            // A missing object throws with the peer's number instead of giving a default value, so
            // a failed spawn is not mistaken for a false condition.
            T* t = At<T>(peer, id);
            if (!t) throw std::logic_error("peer " + std::to_string(peer) + " has no such object");
            return f(*t);
        });
    }
    template <class T, class F>
    bool Everyone(NetworkId id, F f) {
        // Stops at the first peer where f is false. Because it goes through On, an object missing
        // on any peer it reaches throws rather than making the result false.
        for (int i = 0; i < c.Count(); ++i)
            if (!On<T>(i, id, f)) return false;
        return true;
    }
    template <class T>
    void Use(int peer, NetworkId id) {
        // Interacts with the peer's own hands in its own world, as a local player would; the
        // effects on other peers have to be waited for.
        c.In(peer, [&] { At<T>(peer, id)->Interact(Hands(peer)); });
    }
    const IInteractable* Using(int peer) { return Hands(peer)->ActiveInteractable(); }
    InteractFailureType Refusal(int peer, NetworkId id) {
        // CanInteract's own answer is dropped and only the reason is kept. None means that no
        // reason for refusal was given.
        return c.In(peer, [&] {
            InteractFailureType f = InteractFailureType::None;
            At<Interactable>(peer, id)->CanInteract(Hands(peer), f);
            return f;
        });
    }
    NetworkId HeldPackage(int peer) {
        // Empty hands, or a held item without a network object, give a default id. Tests therefore
        // wait for IsValid() to see that a pickup has gone through.
        return c.In(peer, [&] {
            P::Pickupable* held = Hands(peer)->GetHeldPickupable();
            return held && held->Object() ? held->Object()->Id() : NetworkId{};
        });
    }
    // Counts the filled hatches as seen by each peer, indexed by peer. Comparing with {1, 1, 1}
    // thus waits until all three peers agree, not just the master.
    std::vector<int> Packages(NetworkId station) {
        std::vector<int> out;
        for (int i = 0; i < c.Count(); ++i)
            out.push_back(On<DeliverPackageTaskComponent>(i, station, [](DeliverPackageTaskComponent& s) {
                return static_cast<int>(std::count_if(s.Pickups.begin(), s.Pickups.end(),
                                                      [](const auto& h) { return h->HasPackage.Get(); }));
            }));
        return out;
    }
};

std::uint8_t Delivered(DeliverPackageTaskComponent& s) { return s.CurrentValue.Get(); }

} // namespace

// Peer 0 deals and ends up holding the station, peer 1 carries the package and hands it in, and
// peer 2 sends a report it has no right to send. The station's count on the master decides each
// step.
TEST(DeliverPackage, APackageHandedInOnAnotherPeerCountsOnceWhileForgedAndRepeatedReportsAreRefused) {
    Errands e;
    const NetworkId drop = e.Spawn(0, e.galleyDrop);
    const NetworkId station = e.Spawn(0, e.station);
    const std::uint16_t task = e.Deal<DeliverPackageTaskComponent>(station, [](Rooms& r) { return r.deliver; });

    ASSERT_TRUE(e.c.StepUntil([&] { return e.Packages(station) == std::vector<int>{1, 1, 1}; }));
    EXPECT_TRUE(e.Everyone<DeliverPackageDropoffComponent>(drop, [](auto& d) { return d.IsActive.Get(); }));
    EXPECT_TRUE(e.Everyone<DeliverPackageTaskComponent>(station, [](auto& s) { return s.TaskGoalValue.Get() == 1; }));
    // The sum does not depend on which hatch was filled: the filled one holds 1 for the galley and
    // the empty one 0. A package for the botany room would make it 2.
    EXPECT_TRUE(e.Everyone<DeliverPackageTaskComponent>(station, [](auto& s) {
        return s.Pickups[0]->RoomConfigIndex.Get() + s.Pickups[1]->RoomConfigIndex.Get() == 1;
    })) << "the one filled hatch names the galley, the first room of the manifest";

    // Peer 1 takes the package; the master then takes the station back, so the hand-in on
    // peer 1 has to reach it by message.
    e.Use<DeliverPackageTaskComponent>(1, station);
    ASSERT_TRUE(e.c.StepUntil([&] { return e.HeldPackage(1).IsValid(); }));
    // The id is kept now, because after the hand-in peer 1 no longer holds the package and the
    // repeated report below still has to name it.
    const NetworkId parcel = e.HeldPackage(1);
    EXPECT_TRUE(e.c.StepUntil([&] { return e.Packages(station) == std::vector<int>{0, 0, 0}; })) << "the hatch is empty";
    e.c.In(0, [&] { e.At<DeliverPackageTaskComponent>(0, station)->AuthorityHandler()->RequestAuthority({}, {}); });
    // Peer 1 itself must see the master as the station's authority, since the hand-in starts on
    // peer 1 and is sent according to what that peer knows.
    ASSERT_TRUE(e.c.StepUntil([&] { return e.On<DeliverPackageTaskComponent>(1, station, [&](auto& s) {
        return s.Object()->StateAuthority() == e.Player(0); }); }));

    // Peer 2 holds neither the package nor the drop-off: its report is refused.
    e.c.In(2, [&] { e.At<DeliverPackageTaskComponent>(2, station)->Rpc_PackageDelivered(e.Player(0), drop, parcel); });
    // A refusal gives nothing to wait for, so a fixed number of steps leaves the message time to
    // arrive before the count is read. The later refusal checks do the same.
    e.c.Step(20);
    EXPECT_EQ(e.On<DeliverPackageTaskComponent>(0, station, Delivered), 0);
    EXPECT_FALSE(e.TaskOver(task));

    e.Use<DeliverPackageDropoffComponent>(1, drop);
    ASSERT_TRUE(e.c.StepUntil([&] { return e.TaskOver(task); })) << "the hand-in counted on the master";
    ASSERT_TRUE(e.c.StepUntil([&] { return e.Nowhere(parcel); })) << "the handed-in package is gone";
    EXPECT_TRUE(e.Everyone<DeliverPackageDropoffComponent>(drop, [](auto& d) { return !d.IsActive.Get(); }));

    // A second report of the same hand-in, from the peer that holds the drop-off, counts nothing.
    ASSERT_TRUE(e.c.StepUntil([&] { return e.On<DeliverPackageTaskComponent>(0, station, Delivered) == 0; }))
        << "the scheduler's reset clears the count";
    // This report comes after the count has been reset to 0, so any value other than 0 afterwards
    // could only mean that the repeat was counted.
    e.c.In(1, [&] { e.At<DeliverPackageTaskComponent>(1, station)->Rpc_PackageDelivered(e.Player(0), drop, parcel); });
    e.c.Step(20);
    EXPECT_EQ(e.On<DeliverPackageTaskComponent>(0, station, Delivered), 0);
}

// The number placed is the smallest of the packages asked for, the hatches and the drop-offs in
// rooms that are not barred. With two hatches and three drop-offs, asking for 5 places 2; barring
// the botany room leaves one drop-off, so 5 places 1.
TEST(DeliverPackage, ADealPlacesAtMostOnePackagePerHatchAndOpenAllowedDropoffAndADealWithNoneIsDone) {
    struct Case {
        const char* what;
        int numPackages;
        bool botanyBarred;
        int placed;
    };
    const std::vector<Case> cases = {
        {"more packages than hatches", 5, false, 2},
        {"more packages than drop-offs", 5, true, 1},
        {"fewer packages than both", 1, false, 1},
        {"nothing asked", 0, false, 0},
    };
    Errands e;
    e.Spawn(0, e.galleyDrop);
    e.Spawn(0, e.botanyDrop);
    e.Spawn(0, e.botanyDrop);
    const NetworkId station = e.Spawn(0, e.station);
    for (const Case& k : cases) {
        // Every peer has its own config object, so the same change is made on all of them before
        // the deal.
        for (int i = 0; i < e.c.Count(); ++i)
            e.c.In(i, [&] {
                Rooms& r = e.X();
                r.deliver->NumPackages = k.numPackages;
                // The same station and configs serve all the cases, so the bar left by an earlier
                // case has to be cleared first.
                r.deliver->NotAllowedRooms.clear();
                if (k.botanyBarred) r.deliver->NotAllowedRooms.emplace_back(r.botany);
            });
        const std::uint16_t task = e.Deal<DeliverPackageTaskComponent>(station, [](Rooms& r) { return r.deliver; });
        // With nothing placed there is no hatch to watch, and no task to remove before the next
        // case, since this one finishes by itself.
        if (k.placed == 0) {
            // Nothing can be delivered: the scheduler completes the task instead of failing it.
            ASSERT_TRUE(e.c.StepUntil([&] { return e.TaskOver(task); })) << k.what;
            EXPECT_TRUE(e.c.In(0, [&] { return !TaskSystem::Instance()->DoesTaskExist(task) ||
                                                TaskSystem::Instance()->GetTask(task).IsComplete(); })) << k.what;
            continue;
        }
        const std::vector<int> expected(3, k.placed);
        ASSERT_TRUE(e.c.StepUntil([&] { return e.Packages(station) == expected; })) << k.what;
        // A few more steps after the first match would show a package placed too many or taken
        // back late.
        e.c.Step(5);
        EXPECT_EQ(e.Packages(station), expected) << k.what;
        // Each placed package activates one drop-off, so the two counts must agree.
        EXPECT_EQ(e.On<DeliverPackageTaskComponent>(0, station, [](auto& s) { return s.ActiveDropoffIds.Count(); }), k.placed)
            << k.what;
        // Removing the task resets the station, and waiting for empty hatches on all peers keeps
        // this case's packages out of the next case's count.
        e.c.In(0, [&] { TaskSystem::Instance()->RemoveTask(task); });
        ASSERT_TRUE(e.c.StepUntil([&] { return e.Packages(station) == std::vector<int>{0, 0, 0}; })) << k.what;
    }
}

TEST(DeliverPackage, AResetExpiresThePackageOutAndClearsOnlyItsOwnDropoffs) {
    Errands e;
    // Set before the stations are spawned, because the prefab builder reads it then. One hatch
    // each means a single package per station.
    e.hatches = 1;
    const NetworkId galley = e.Spawn(0, e.galleyDrop);
    const NetworkId botany = e.Spawn(0, e.botanyDrop);
    const NetworkId first = e.Spawn(0, e.station);
    const NetworkId second = e.Spawn(0, e.station);
    // Narrows the shared delivery config to one room on every peer. The member pointer selects the
    // room by role, so each peer uses its own instance instead of a pointer from another peer's
    // world.
    auto only = [&](Orvane::Map::RoomSO* Rooms::*room) {
        for (int i = 0; i < e.c.Count(); ++i)
            e.c.In(i, [&] {
                e.X().deliver->AllowedRooms.clear();
                e.X().deliver->AllowedRooms.emplace_back(e.X().*room);
            });
    };
    only(&Rooms::galley);
    const std::uint16_t firstTask = e.Deal<DeliverPackageTaskComponent>(first, [](Rooms& r) { return r.deliver; });
    // Both stations use the same config, so the first deal must have lit its drop-off before the
    // allowed room is switched to botany for the second deal.
    ASSERT_TRUE(e.c.StepUntil([&] { return e.Everyone<DeliverPackageDropoffComponent>(galley, [](auto& d) { return d.IsActive.Get(); }); }));
    only(&Rooms::botany);
    e.Deal<DeliverPackageTaskComponent>(second, [](Rooms& r) { return r.deliver; });
    ASSERT_TRUE(e.c.StepUntil([&] { return e.Everyone<DeliverPackageDropoffComponent>(botany, [](auto& d) { return d.IsActive.Get(); }); }));

    e.Use<DeliverPackageTaskComponent>(2, first);
    ASSERT_TRUE(e.c.StepUntil([&] { return e.HeldPackage(2).IsValid(); }));
    const NetworkId parcel = e.HeldPackage(2);
    // The whole crew has to see peer 2 as the holder before the task is removed, so that the reset
    // really meets a package that is out of its hatch.
    ASSERT_TRUE(e.c.StepUntil([&] { return e.Everyone<P::Pickupable>(parcel, [&](auto& p) { return p.HoldingPlayer.Get() == e.Player(2); }); }));

    e.c.In(0, [&] { TaskSystem::Instance()->RemoveTask(firstTask); });
    ASSERT_TRUE(e.c.StepUntil([&] { return e.Everyone<Orvane::Interactable::PackagePickupable>(parcel, [](auto& p) { return p.IsExpired.Get(); }); }));
    ASSERT_TRUE(e.c.StepUntil([&] { return e.Everyone<DeliverPackageDropoffComponent>(galley, [](auto& d) { return !d.IsActive.Get(); }); }));
    // The galley's drop-off is already off on every peer here; the extra steps leave time for a
    // wrong change to the botany one to show up as well.
    e.c.Step(10);
    EXPECT_TRUE(e.Everyone<DeliverPackageDropoffComponent>(botany, [](auto& d) { return d.IsActive.Get(); }))
        << "the other station's drop-off stays a destination";
    // The botany drop-off is still active, as just checked, so an inactive destination cannot be
    // what makes this one refuse.
    EXPECT_FALSE(e.On<DeliverPackageDropoffComponent>(2, botany, [&](auto& d) { return d.IsPickable(e.Hands(2)); }))
        << "an expired package is taken nowhere";
}

// ---------------------------------------------------------------- entering

namespace {

// A stay is a focused use: the station names its occupant.
void Focused(engine::GameObject& go, Interactable* station) {
    auto* cam = engine::GameObject::Create("FocusCamera");
    cam->transform()->SetParent(go.transform());
    station->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
    // The camera is created switched off, so spawning a station does not by itself put a focus
    // view on.
    cam->SetActive(false);
}

// Adds two ways of entering: a hub that holds the task while separate entrances take the apes in,
// and a single station that does both. The entrances carry no task config and learn of their hub
// through Link.
struct Hub : Errands {
    testkit::ScopedPrefab entrance{"errands/Entrance", [](engine::GameObject& go) {
                                       go.SetActive(false);
                                       go.AddComponent<AuthorityHandler>();
                                       Focused(go, go.AddComponent<EnterInteractableTaskRemoteComponent>());
                                       go.SetActive(true);
                                   }};
    testkit::ScopedPrefab hub{"errands/Hub", [this](engine::GameObject& go) {
                                  go.SetActive(false);
                                  go.AddComponent<AuthorityHandler>();
                                  // The hub has a task config but no focus camera, because apes
                                  // stay at the entrances and not at the hub itself.
                                  go.AddComponent<EnterInteractableTaskHubComponent>()->TaskConfig = X().enter;
                                  go.SetActive(true);
                              }};
    testkit::ScopedPrefab single{"errands/Single", [this](engine::GameObject& go) {
                                     go.SetActive(false);
                                     go.AddComponent<AuthorityHandler>();
                                     auto* s = go.AddComponent<EnterInteractableTaskComponent>();
                                     s->TaskConfig = X().enter;
                                     Focused(go, s);
                                     go.SetActive(true);
                                 }};
    // A task at `station` for peer `peer`'s ape.
    std::uint16_t TaskFor(NetworkId station, int peer) {
        // Creation and assignment happen in one visit to the master's world with no step between,
        // so no frame passes in which the task exists without its player.
        const std::uint16_t task = c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{At<Interactable>(0, station)};
            const std::uint16_t id = TaskSystem::Instance()->CreateNewTask(X().enter, 600, pool).TaskId;
            TaskSystem::Instance()->AssignPlayerToTask(id, Player(peer));
            return id;
        });
        EXPECT_NE(task, 0);
        return task;
    }
    // Every entrance on every peer knows the hub.
    void Link(NetworkId hubId, const std::vector<NetworkId>& entrances) {
        // The hub reference is an ordinary pointer, so each peer has to link its own copies of the
        // entrances to its own copy of the hub.
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                for (NetworkId id : entrances) At<EnterInteractableTaskRemoteComponent>(i, id)->SetHubComponent(
                    At<EnterInteractableTaskHubComponent>(i, hubId));
            });
    }
};

} // namespace

// Two tasks are open at one hub, for peers 1 and 2, so a credit given to the wrong ape would show
// up on the other task.
TEST(EnterInteractable, EnteringAHubCreditsOnlyTheEnteringApesTaskAndForgedCreditsAreRefused) {
    Hub h;
    const NetworkId a = h.Spawn(0, h.entrance);
    const NetworkId b = h.Spawn(0, h.entrance);
    const NetworkId hub = h.Spawn(0, h.hub);
    h.Link(hub, {a, b});
    const std::uint16_t mine = h.TaskFor(hub, 1);
    const std::uint16_t theirs = h.TaskFor(hub, 2);
    // Reads the hub's value for a task on the master: 1 while its id is among the kept credits,
    // otherwise 0.
    auto credited = [&](std::uint16_t task) {
        return h.On<EnterInteractableTaskHubComponent>(0, hub, [&](auto& s) { return s.GetValue(task); });
    };
    // The later of the two tasks is awaited on a peer other than the master, so the reports below
    // are not sent before the deals have spread.
    ASSERT_TRUE(h.c.StepUntil([&] { return h.c.In(2, [&] { return TaskSystem::Instance()->DoesTaskExist(theirs); }); }));

    // Forged: peer 1 claims peer 2's task, and id 0; the hub (on the master) credits neither.
    h.c.In(1, [&] {
        auto* s = h.At<EnterInteractableTaskHubComponent>(1, hub);
        s->Rpc_RemoteEnter(h.Player(0), theirs);
        s->Rpc_RemoteEnter(h.Player(0), std::uint16_t{0});
    });
    h.c.Step(20);
    // An empty list rules out both ids at once, including 0, which GetValue alone would not make
    // visible.
    EXPECT_EQ(h.On<EnterInteractableTaskHubComponent>(0, hub, [](auto& s) { return s.LastCompletedTaskIds.Count(); }), 0);

    // Peer 1 enters through the second entrance: its own task is credited and completes.
    h.Use<EnterInteractableTaskRemoteComponent>(1, b);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.TaskOver(mine); }));
    EXPECT_EQ(credited(theirs), 0);
    EXPECT_FALSE(h.TaskOver(theirs));
    // Nobody calls for the ape to leave; peer 1's hands must come free without further input.
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Using(1) == nullptr; })) << "the stay ends by itself";

    // An ape without a task at the hub enters and credits nothing.
    const int before = h.On<EnterInteractableTaskHubComponent>(0, hub, [](auto& s) { return s.LastCompletedTaskIds.Count(); });
    h.Use<EnterInteractableTaskRemoteComponent>(0, a);
    // Waiting until the entrance names player 0 as its occupant proves that the entry took place.
    // Without it, an unchanged credit count could simply mean that nothing had happened yet. The
    // count is compared with the earlier value because peer 1's credit may still be listed.
    ASSERT_TRUE(h.c.StepUntil([&] { return h.On<EnterInteractableTaskRemoteComponent>(0, a, [](auto& s) { return s.FocusPlayer.Get(); }) ==
                                           h.Player(0); }));
    h.c.Step(5);
    EXPECT_EQ(h.On<EnterInteractableTaskHubComponent>(0, hub, [](auto& s) { return s.LastCompletedTaskIds.Count(); }), before);
}

TEST(EnterInteractable, AHubKeepsTheLastEightCredits) {
    Hub h;
    const NetworkId hub = h.Spawn(0, h.hub);
    // Everything runs directly on the master's hub within one call, so no tasks, entrances or
    // network steps are involved.
    h.c.In(0, [&] {
        auto* s = h.At<EnterInteractableTaskHubComponent>(0, hub);
        for (std::uint16_t id = 1; id <= 9; ++id) s->AddLastCompletedTaskId(id);
        s->AddLastCompletedTaskId(0);
        // The list runs from oldest to newest. Nine ids push out 1, and the 0 added last is
        // ignored; had it been stored, 2 would have dropped out and 0 would stand at the end.
        EXPECT_EQ(s->LastCompletedTaskIds.ToVector(), (std::vector<std::uint16_t>{2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(s->GetValue(1), 0) << "the oldest credit dropped out";
        EXPECT_EQ(s->GetValue(9), 1);
    });
}

// Both tasks belong to the same station, so the occupant's identity alone decides which of them is
// credited.
TEST(EnterInteractable, ASingleStationCreditsOnlyItsOccupantsTaskAndKeepsTheNextApeOutDuringTheStay) {
    Hub h;
    const NetworkId station = h.Spawn(0, h.single);
    const std::uint16_t first = h.TaskFor(station, 1);
    const std::uint16_t second = h.TaskFor(station, 2);
    // Peer 1 is the one about to enter, so it must know of the second task too; only then does the
    // test show that it leaves that task alone.
    ASSERT_TRUE(h.c.StepUntil([&] { return h.c.In(1, [&] { return TaskSystem::Instance()->DoesTaskExist(second); }); }));

    h.Use<EnterInteractableTaskComponent>(1, station);
    ASSERT_TRUE(h.c.StepUntil([&] { return h.TaskOver(first); }));
    EXPECT_FALSE(h.TaskOver(second));
    // This has to be checked before waiting for the stay to end, because the refusal is expected
    // only while peer 1 is still inside, even though its task is already complete.
    EXPECT_NE(h.Refusal(2, station), InteractFailureType::None) << "the second ape waits for the stay to end";
    ASSERT_TRUE(h.c.StepUntil([&] { return h.Using(1) == nullptr; })) << "the stay ends by itself";
    // Checked again once the stay has ended, since leaving must not credit the other ape's task
    // either.
    EXPECT_FALSE(h.TaskOver(second)) << "the stay credited only its occupant's task";
}
