// The watering hose on three peers: a nozzle more than 25 m (across the floor) from where it
// started is flown home, and stays there; the spray waters what it reaches on whichever peer
// holds the nozzle's authority, through plants that come and go while authority moves.
#include "tests/game/interactable/ItemsFixture.h"

#include "engine/net/NetworkTransform.h"
#include "game/stations/botany/WateringHoseComponent.h"

#include <cmath>

using namespace Orvane::Interactable;
using items_test::NetworkId;

namespace {

class FullTank : public engine::Behaviour, public Orvane::Interactable::IWaterTank {
    ENGINE_COMPONENT(FullTank)
public:
    float TankAmount() const override { return 10; }
};
class FixedRateTask : public engine::Behaviour, public Orvane::Interactable::IWaterPlantsTask {
    ENGINE_COMPONENT(FixedRateTask)
public:
    float FillRatePerSecond() const override { return 1; }
};
class ThirstyPlant : public engine::Behaviour, public Orvane::Interactable::IWaterablePlant {
    ENGINE_COMPONENT(ThirstyPlant)
public:
    float water = 0;
    bool IsFullyWatered() const override { return false; }
    void AddWater(float amount) override { water += amount; }
};

struct Hose : items_test::Ship {
    // A nozzle with a full tank and a spray that reaches the whole deck, and a watering task.
    bool spraying = false;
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
                                           auto* p = go.AddComponent<Orvane::Interactable::WateringHoseNozzlePickupable>();
                                           p->Type = nozzleType.at(Peer());
                                           p->_rigidBody = go.AddComponent<engine::physics::Rigidbody>();
                                           p->_rigidBody->SetUseGravity(false);
                                           if (spraying) {
                                               auto* spray = engine::GameObject::Create("Spray");
                                               spray->transform()->SetParent(go.transform());
                                               spray->AddComponent<engine::physics::BoxCollider>()->SetSize({100, 100, 100});
                                               p->waterTriggerVolume = spray;
                                               p->waterTank = go.AddComponent<FullTank>();
                                           }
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
                                             At<Orvane::Interactable::WateringHoseNozzlePickupable>(static_cast<int>(Peer()), nozzle);
                                         h->nozzle = n;
                                         n->wateringHose = h;
                                         go.SetActive(true);
                                     }};
    explicit Hose(bool spray = false) : spraying(spray) {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                if (spraying) engine::GameObject::Create("Task")->AddComponent<FixedRateTask>();
                nozzleType.push_back(engine::Asset::CreateInstance<PickupableSO>());
                content[static_cast<size_t>(i)].items->pickupableSos.push_back(nozzleType.back());
                // A deck to walk on: an ape that falls out of the world lets go of what it holds.
                auto* floor = engine::GameObject::Create("Floor");
                floor->transform()->SetPosition({0, -0.5f, 0});
                floor->AddComponent<engine::physics::BoxCollider>()->SetSize({200, 1, 200});
            });
        // Clear of the apes (x 0 to 4), whose bodies would push it aside.
        nozzle = Spawn(0, nozzlePrefab, {10, 1, 10});
        hose = Spawn(0, hosePrefab);
    }
    Orvane::Interactable::WateringHoseNozzlePickupable* Nozzle(int peer) {
        return At<Orvane::Interactable::WateringHoseNozzlePickupable>(peer, nozzle);
    }
    // A local plant on every peer, in reach of the spray.
    std::vector<engine::Ref<ThirstyPlant>> Plant(engine::Vector3 at) {
        std::vector<engine::Ref<ThirstyPlant>> plants;
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                auto* go = engine::GameObject::Create("Plant");
                go->transform()->SetPosition(at);
                go->AddComponent<engine::physics::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
                plants.emplace_back(go->AddComponent<ThirstyPlant>());
            });
        return plants;
    }
    void MoveAuthorityTo(int peer) {
        c.In(peer, [&] { Nozzle(peer)->Object()->RequestStateAuthority(); });
        ASSERT_TRUE(c.StepUntil([&] { return c.In(peer, [&] { return Nozzle(peer)->HasStateAuthority(); }); }, 300));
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

TEST(WateringHose, TheSprayWatersWhatItReachesAfterAuthorityMovesAwayAndBackThroughAPlantThatWent) {
    Hose w(true);
    auto first = w.Plant({10, 1, 12});
    w.PickUp(1, w.nozzle);
    w.MoveAuthorityTo(1);
    auto water = [&](int peer, const std::vector<engine::Ref<ThirstyPlant>>& plant) {
        return w.c.In(peer, [&] { return plant[static_cast<size_t>(peer)]->water; });
    };
    ASSERT_TRUE(w.c.StepUntil([&] { return water(1, first) > 0; }, 300)) << "the holder's authority waters";
    EXPECT_EQ(water(0, first), 0) << "only the nozzle's authority waters";

    // Away to peer 2, which waters what it reaches; meanwhile the first plant goes and another comes.
    w.MoveAuthorityTo(2);
    ASSERT_TRUE(w.c.StepUntil([&] { return water(2, first) > 0; }, 300)) << "the set was kept where authority was not";
    const float wateredOnOne = water(1, first);
    for (int i = 0; i < w.c.Count(); ++i)
        w.c.In(i, [&] { engine::Object::Destroy(first[static_cast<size_t>(i)]->gameObject()); });
    auto second = w.Plant({10, 1, 8});
    w.c.Step(10);
    EXPECT_TRUE(first[1].IsDestroyed());

    // Back on peer 1: it waters the plant that came while it had no authority, and never the
    // one that went (reaching it would be a use-after-free).
    const float before = water(1, second);
    w.MoveAuthorityTo(1);
    ASSERT_TRUE(w.c.StepUntil([&] { return water(1, second) > before; }, 300));
    EXPECT_EQ(w.c.In(1, [&] { return w.Nozzle(1)->PlantsInRange().size(); }), 1u);
    EXPECT_GT(wateredOnOne, 0);
}

} // namespace
