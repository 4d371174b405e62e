// The cargo bay's puzzle station on three peers (0 the master, whose scheduler deals): the
// layout rises on every peer, an ape on another peer pushes the crate into the goal and the
// task completes; an ape in front of a sliding crate blows it up and the same layout rises
// again; the reset button lays it out anew; forged success and explosion reports are refused.
#include "tests/game/interactable/ItemsFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/physics/Collider.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/cargo/ArrangeCargo.h"

using namespace items_test;
using namespace Orvane::Interactable;
using namespace Orvane::Stations;

namespace {

using Type = ArrangeCargoTemplateSO::ObjectType;
const engine::Vector3 kAlongX{1, 0, 0}, kAlongZ{0, 0, 1};

struct Cargo : Ship {
    testkit::ScopedPrefab crate_{"prefabs/cargo/CargoCrate.prefab.json"};
    testkit::ScopedPrefab blocker{"prefabs/cargo/CargoBlocker.prefab.json"};
    testkit::ScopedPrefab goal{"prefabs/cargo/CargoGoal.prefab.json"};
    testkit::ScopedPrefab bay{"prefabs/stations/CargoBay.prefab.json"};
    NetworkId station;

    // Crate at (0,2), blockers at (2,2) and (3,0), goal at (1,0) on the bay's 4 x 3 grid.
    Cargo() {
        RegisterStationTypes();
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                auto* config = engine::AssetDatabase::Load<ArrangeCargoTaskSO>("tasks/ArrangeCargo.task.json");
                auto* layout = engine::Asset::CreateInstance<ArrangeCargoTemplateSO>();
                layout->Objects = {{Type::Pusher, {0, 2}}, {Type::Blocker, {2, 2}}, {Type::Blocker, {3, 0}}, {Type::Goal, {1, 0}}};
                config->Templates = {layout};
                content.at(static_cast<size_t>(i)).manifest->Tasks.emplace_back(config);
            });
        // Away in +x and +z from every ape, so each stands behind the handles it uses.
        station = Spawn(0, bay, {10, 0, 10});
    }
    ArrangeCargoTaskComponent* Station(int peer) { return At<ArrangeCargoTaskComponent>(peer, station); }
    template <class F>
    auto OnStation(int peer, F f) {
        return c.In(peer, [&] { return f(*Station(peer)); });
    }
    std::uint16_t Deal() {
        return c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{Station(0)};
            return TaskSystem::Instance()->CreateNewTask(Station(0)->TaskConfig.Get(), 600, pool).TaskId;
        });
    }
    bool TaskOver(std::uint16_t task) {
        return c.In(0, [&] {
            return !TaskSystem::Instance()->DoesTaskExist(task) || TaskSystem::Instance()->GetTask(task).IsComplete();
        });
    }
    ArrangeCargoPusherComponent* Crate(int peer) {
        return OnStation(peer, [](ArrangeCargoTaskComponent& s) { return s.GetPusher(); });
    }
    NetworkId CrateId(int peer) {
        return c.In(peer, [&] { return Crate(peer) ? Crate(peer)->Object()->Id() : NetworkId{}; });
    }
    // Every peer sees the layout of four objects with a pushable crate at `at`.
    bool Ready(engine::Vector2 at) {
        for (int i = 0; i < c.Count(); ++i)
            if (!c.In(i, [&] {
                    ArrangeCargoPusherComponent* crate = Crate(i);
                    return Station(i)->CargoObjects().size() == 4 && crate && crate->IsPushable.Get() &&
                           !crate->HasDestination() && crate->GridPosition.Get() == at;
                }))
                return false;
        return true;
    }
    ArrangeCargoPushDirectionComponent* Handle(int peer, engine::Vector3 d) {
        return c.In(peer, [&]() -> ArrangeCargoPushDirectionComponent* {
            for (auto* h : Crate(peer)->gameObject()->GetComponentsInChildren<ArrangeCargoPushDirectionComponent>())
                if (h->LocalPushDirection == d) return h;
            return nullptr;
        });
    }
    void Push(int peer, engine::Vector3 d) {
        c.In(peer, [&] { Handle(peer, d)->Interact(Hands(peer)); });
    }
    bool Resting(int peer, engine::Vector2 at) {
        return c.In(peer, [&] {
            auto* crate = Crate(peer);
            return crate && !crate->HasDestination() && crate->GridPosition.Get() == at;
        });
    }
};

TEST(ArrangeCargo, ACratePushedIntoTheGoalOnAnotherPeerCompletesTheTaskAndForgedReportsAreRefused) {
    Cargo s;
    const std::uint16_t task = s.Deal();
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Ready({0, 2}); }, 600)) << "the layout rose everywhere";
    EXPECT_TRUE(s.OnStation(2, [](auto& st) { return st.IsActive.Get() && st.TemplateIndex.Get() == 1; }));

    // Forged reports from a peer that holds neither the goal nor the crate.
    const NetworkId blockerId = s.c.In(2, [&] {
        for (ArrangeCargoObject* o : s.Station(2)->CargoObjects())
            if (dynamic_cast<ArrangeCargoBlocker*>(o)) return o->Object()->Id();
        return NetworkId{};
    });
    s.c.In(2, [&] {
        s.Station(2)->Rpc_ShowSuccess(s.Player(0));
        s.Station(2)->Rpc_ShowExplode(s.Player(0), blockerId);
        s.Station(2)->Rpc_ShowExplode(s.Player(0), s.CrateId(2));
    });
    s.c.Step(20);
    EXPECT_TRUE(s.OnStation(0, [](auto& st) {
        return !st.IsShowingResult() && !st.IsShowingExplode() && st.CargoObjectIds.Count() == 4;
    }));

    // Peer 1 pushes up the free column (toward row 0), then along row 0 over the goal.
    s.Push(1, kAlongZ);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Resting(1, {0, 0}); }, 600));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Resting(0, {0, 0}) && s.Resting(2, {0, 0}); }, 120));
    EXPECT_FALSE(s.c.In(1, [&] { return s.Handle(1, kAlongZ)->IsPickable(s.Hands(1)); })) << "row 0 is the edge";
    s.Push(1, kAlongX);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.OnStation(0, [](auto& st) { return st.IsShowingResult(); }); }, 600))
        << "the goal caught the crate";
    EXPECT_TRUE(s.c.StepUntil([&] {
        return s.c.In(1, [&] {
            auto* crate = s.Crate(1);
            return crate && crate->GridPosition.Get() == engine::Vector2{1, 0} && !crate->IsPushable.Get();
        });
    }, 120)) << "pinned on the goal";
    EXPECT_TRUE(s.c.In(2, [&] { return s.Station(2)->GetGoal()->IsSuccess.Get(); }));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.TaskOver(task); }, 600));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.OnStation(1, [](auto& st) { return !st.IsActive.Get(); }); }, 120));
}

TEST(ArrangeCargo, AnApeInFrontOfASlidingCrateBlowsItUpAndTheSameLayoutRisesAgainAndTheButtonResetsIt) {
    Cargo s;
    const std::uint16_t task = s.Deal();
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Ready({0, 2}); }, 600));
    const NetworkId first = s.CrateId(0);

    // Peer 1 pushes along row 2; peer 2's ape shows up in front of the crate on peer 1.
    s.Push(1, kAlongX);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(1, [&] { return s.Crate(1) && s.Crate(1)->HasDestination(); }); }, 600));
    s.c.In(1, [&] {
        ArrangeCargoPusherComponent* crate = s.Crate(1);
        ASSERT_TRUE(crate->HasStateAuthority());
        ArrangeCargoPusherExplodeComponent* face = crate->ExplodeComponents[0].Get();
        EXPECT_TRUE(face->gameObject()->activeSelf()) << "the +x face is armed";
        EXPECT_FALSE(crate->ExplodeComponents[1]->gameObject()->activeSelf());
        auto* targetable = s.ApeOf(1, 2)->GetComponentInChildren<PlayerTargetableController>();
        auto* body = targetable->gameObject()->GetComponent<engine::physics::Collider>();
        if (!body) body = targetable->gameObject()->AddComponent<engine::physics::BoxCollider>();
        face->OnTriggerEnter(body);
    });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Nowhere(first); }, 120)) << "the crate blew up";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.OnStation(0, [](auto& st) { return st.IsShowingExplode(); }); }, 60));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Ready({0, 2}) && s.CrateId(0) != first; }, 900))
        << "the same layout rose again with a new crate";
    EXPECT_FALSE(s.TaskOver(task)) << "an explosion never fails the task";

    // The button, pressed on peer 2, lays the layout out again once the crate was moved.
    s.Push(1, kAlongZ);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Resting(1, {0, 0}); }, 600));
    const NetworkId second = s.CrateId(0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.OnStation(2, [](auto& st) { return st.CanReset(); }); }, 120));
    s.c.In(2, [&] {
        auto* button = s.Station(2)->gameObject()->GetComponentInChildren<ArrangeCargoResetComponent>();
        button->Interact(s.Hands(2));
    });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Nowhere(second); }, 600)) << "the moved layout sank";
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Ready({0, 2}); }, 900)) << "and rose again at its start";
    EXPECT_TRUE(s.c.In(0, [&] { return s.Station(0)->Object()->StateAuthority() == s.Player(2); }))
        << "the button took the station over";
}

} // namespace
