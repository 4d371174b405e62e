// The watering hose's leash on three peers: a nozzle more than 25 m (across the floor) from
// where it started is flown home, and stays there.
#include "tests/game/interactable/ItemsFixture.h"

#include "engine/net/NetworkTransform.h"
#include "game/stations/botany/WateringHoseComponent.h"

#include <cmath>

using namespace Orvane::Interactable;
using items_test::NetworkId;

namespace {

struct Hose : items_test::Ship {
    std::vector<PickupableSO*> nozzleType;
    NetworkId nozzle, hose;
    size_t Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }
    testkit::ScopedPrefab nozzlePrefab{"test/Nozzle", [this](engine::GameObject& go) {
                                           go.SetActive(false);
                                           go.AddComponent<engine::net::NetworkTransform>();
                                           go.AddComponent<AuthorityHandler>();
                                           auto* p = go.AddComponent<items_test::P::WateringHoseNozzlePickupable>();
                                           p->Type = nozzleType.at(Peer());
                                           p->_rigidBody = go.AddComponent<engine::Rigidbody>();
                                           p->_rigidBody->SetUseGravity(false);
                                           go.SetActive(true);
                                       }};
    // The hose takes the nozzle already spawned: it notes where the nozzle starts on waking.
    testkit::ScopedPrefab hosePrefab{"test/Hose", [this](engine::GameObject& go) {
                                         go.SetActive(false);
                                         go.AddComponent<AuthorityHandler>();
                                         auto* base = engine::GameObject::Create("Base");
                                         base->transform()->SetParent(go.transform());
                                         auto* h = go.AddComponent<WateringHoseComponent>();
                                         h->baseAttachment = base->transform();
                                         auto* n =
                                             At<items_test::P::WateringHoseNozzlePickupable>(static_cast<int>(Peer()), nozzle);
                                         h->nozzle = n;
                                         n->wateringHose = h;
                                         go.SetActive(true);
                                     }};
    Hose() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                nozzleType.push_back(engine::Asset::CreateInstance<PickupableSO>());
                content[static_cast<size_t>(i)].items->pickupableSos.push_back(nozzleType.back());
                // A deck to walk on: an ape that falls out of the world lets go of what it holds.
                auto* floor = engine::GameObject::Create("Floor");
                floor->transform()->SetPosition({0, -0.5f, 0});
                floor->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
            });
        // Clear of the apes (x 0 to 4), whose bodies would push it aside.
        nozzle = Spawn(0, nozzlePrefab, {10, 1, 10});
        hose = Spawn(0, hosePrefab);
    }
    items_test::P::WateringHoseNozzlePickupable* Nozzle(int peer) {
        return At<items_test::P::WateringHoseNozzlePickupable>(peer, nozzle);
    }
};

TEST(WateringHose, ANozzleLeftBeyondTheLeashFliesHomeAndStaysThere) {
    Hose w;
    EXPECT_EQ(w.c.In(0, [&] { return w.At<WateringHoseComponent>(0, w.hose)->NozzleStartingPosition(); }),
              engine::Vector3(10, 1, 10));
    // The nozzle lies where its owner (the hose's owner too) puts it, as after a throw.
    auto place = [&](engine::Vector3 at) { w.c.In(0, [&] { w.Nozzle(0)->transform()->SetPosition(at); }); };
    // 24 m across the floor and 20 m up: within the leash, which measures horizontally.
    place({10 + 24, 21, 10});
    w.c.Step(30);
    EXPECT_FALSE(w.c.In(0, [&] { return w.Nozzle(0)->IsTraveling.Get(); })) << "within 25 m";
    EXPECT_EQ(w.c.In(0, [&] { return w.Nozzle(0)->transform()->position(); }), engine::Vector3(34, 21, 10));

    // 28 m away: it flies back to where it started, seen travelling on another peer.
    place({10 + 20, 1, 10 + 20});
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(2, [&] { return w.Nozzle(2)->IsTraveling.Get(); }); }, 300));
    // A travel releases the body one tick short of its destination (at 89/90 of the way).
    const float tick = std::sqrt(2.0f) * 20 / 90;
    ASSERT_TRUE(w.c.StepUntil([&] { return !w.c.In(0, [&] { return w.Nozzle(0)->IsTraveling.Get(); }); }, 600));
    auto home = [&] {
        return w.c.In(0, [&] { return engine::Vector3::Distance(w.Nozzle(0)->transform()->position(), {10, 1, 10}); });
    };
    EXPECT_NEAR(home(), tick, 1e-3f) << "home";
    w.c.Step(30);
    EXPECT_NEAR(home(), tick, 1e-3f) << "and it stays there: the leash does not fire again at home";
    EXPECT_FALSE(w.c.In(0, [&] { return w.Nozzle(0)->IsTraveling.Get(); }));
}

} // namespace
