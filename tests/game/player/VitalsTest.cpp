// The ape's vitals across peers: rooms push oxygen and temperature, an extreme held for the
// down timer downs the ape and cites the blamed players, stamina hits and recovery, revives
// with credit to the true healer, and the statistics notifications that reach an ape's owner
// only from the senders allowed to send them.
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/LocalPlayerStatsTracker.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/session/PlayerNetworkData.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerStatsUpdater.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "tests/support/NetCluster.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <string>

using engine::net::PlayerRef;
using ::Player::PlayerController;

namespace {

// A room around the ape: reports its units every tick on the ape's state authority.
class TestRoom : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(TestRoom)
public:
    // Zero means that the condition isn't reported at all: the vitals get no call for it in that
    // tick. Several can be non-zero at once, which the test with opposed rooms uses.
    std::int16_t lowO2 = 0, highO2 = 0, lowTemp = 0, highTemp = 0;
    Orvane::Map::RoomBlameList blame;
    void FixedUpdateNetwork() override {
        auto* vitals = GetComponent<Orvane::Player::PlayerVitalsController>();
        // Each peer has its own copy of this component, but only the one with state authority
        // reports. Units must therefore be set on the owner's copy, the one VitalsPeers::Room
        // returns; on another copy they have no effect.
        if (!HasStateAuthority() || !vitals) return;
        if (lowO2) vitals->NotifyLowO2Environment(lowO2, blame);
        if (highO2) vitals->NotifyHighO2Environment(highO2, blame);
        if (lowTemp) vitals->NotifyLowTemperatureEnvironment(lowTemp, blame);
        if (highTemp) vitals->NotifyHighTemperatureEnvironment(highTemp, blame);
    }
};

void RegisterApe() {
    // The prefab table is shared by the whole process, while many VitalsPeers are built in one
    // run, so the registration must happen once and not once per cluster.
    static std::once_flag once;
    std::call_once(once, [] {
        testkit::MatchPeer::RegisterPrefabs();
        engine::net::NetworkPrefabTable::Register("tests/VitalsApe", [] {
            // Created inactive and switched on last, so that no component wakes before the
            // references between the controller, its vitals and its network data are in place.
            auto* go = engine::GameObject::Create("Ape", false);
            go->AddComponent<engine::net::NetworkObject>();
            go->AddComponent<TestRoom>();
            auto* data = go->AddComponent<PlayerNetworkData>();
            auto* ape = go->AddComponent<PlayerController>();
            ape->NetworkData = data;
            ape->VitalsController = go->AddComponent<Orvane::Player::PlayerVitalsController>();
            ape->interactController = go->AddComponent<Orvane::Interactable::PlayerInteractController>();
            go->AddComponent<Orvane::Player::PlayerStatsUpdater>();
            go->SetActive(true);
            return go;
        });
        engine::net::NetworkPrefabTable::Register("tests/VitalsStats", [] {
            auto* go = engine::GameObject::Create("Stats");
            // Makes the statistics the master's object, whose counts the revive test reads on peer
            // 0 and compares with what the other peers try to send.
            go->AddComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
            go->AddComponent<Orvane::Accolades::NetworkPlayerStatsSystem>();
            return go;
        });
    });
}

// Peers 0 (the master) and 1 each own an ape; peer 2 joins without one. Every peer keeps its
// local statistics.
class VitalsPeers {
public:
    // The order matters: prefabs are registered before the peers start, and the player system is
    // spawned before the apes, since Ape() finds them through it. The constructor returns once all
    // three peers see both apes, six lookups in all. A constructor can't use ASSERT, so a failed
    // start or wait is reported but doesn't stop the test.
    explicit VitalsPeers(bool withMatch = false) : c(3) {
        RegisterApe();
        EXPECT_TRUE(c.StartAll());
        if (withMatch) c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        c.Step(2);
        for (int i = 0; i < 2; ++i)
            c.In(i, [&] {
                // Spawned on peer i with that peer's own player as the last argument, so each of
                // the two apes belongs to the peer it was spawned on.
                c.Runner(i)->Spawn(std::string("tests/VitalsApe"), engine::Vector3::zero, engine::Quaternion::identity,
                                   c.Runner(i)->LocalPlayer());
            });
        for (int i = 0; i < 3; ++i)
            c.In(i, [&] { tracker[i] = engine::GameObject::Create("Stats")->AddComponent<Orvane::Mission::LocalPlayerStatsTracker>(); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int viewer = 0; viewer < 3; ++viewer)
                for (int owner = 0; owner < 2; ++owner)
                    if (!Ape(owner, viewer)) return false;
            return true;
        }));
    }
    PlayerRef Player(int i) { return c.Runner(i)->LocalPlayer(); }
    // The ape of `owner` as `viewer` sees it.
    PlayerController* Ape(int owner, int viewer) {
        // The lookup runs inside the viewer's peer, because Instance() must give that peer's
        // player system. The result is null until the system and the ape have arrived there.
        return c.In(viewer, [&] {
            auto* system = PlayerSystem::Instance();
            return system ? system->GetPlayer(Player(owner)) : nullptr;
        });
    }
    // Dereferences the ape without a check, which holds because the constructor waited for it on
    // all peers.
    Orvane::Player::PlayerVitalsController* Vitals(int owner, int viewer) { return Ape(owner, viewer)->VitalsController.Get(); }
    // The owner's own copy, the one that acts on its units.
    TestRoom* Room(int owner) { return Ape(owner, owner)->GetComponent<TestRoom>(); }
    int Tick(int i) { return c.In(i, [&] { return c.Runner(i)->Tick(); }); }
    // T can't be deduced from a lambda passed as a std::function, so callers name it, as in
    // Read<float>.
    template <class T>
    T Read(int viewer, const std::function<T()>& f) {
        return c.In(viewer, f);
    }

    testkit::NetCluster c;
    Orvane::Mission::LocalPlayerStatsTracker* tracker[3] = {};
};

enum class Condition { LowO2, HighO2, LowTemp, HighTemp };

// Sets one condition and clears the other three, so pushing 0 units of any condition switches the
// whole room off. The blame list is left as it is.
void Push(TestRoom* room, Condition condition, std::int16_t units) {
    room->lowO2 = condition == Condition::LowO2 ? units : 0;
    room->highO2 = condition == Condition::HighO2 ? units : 0;
    room->lowTemp = condition == Condition::LowTemp ? units : 0;
    room->highTemp = condition == Condition::HighTemp ? units : 0;
}

} // namespace

// Each condition: 100 units take its value to the extreme in 1.6 s, five more seconds there
// down the ape, and the player the room blames is cited once on its own client.
TEST(PlayerVitals, EachRoomConditionDownsTheApeAfterFiveSecondsAtItsExtremeAndCitesTheBlamed) {
    struct Case {
        const char* what;
        Condition condition;
        bool oxygen;
        float extreme;
    } cases[] = {{"suffocating", Condition::LowO2, true, -1.0f},
                 {"over-oxygenated", Condition::HighO2, true, 1.0f},
                 {"freezing", Condition::LowTemp, false, -1.0f},
                 {"overheating", Condition::HighTemp, false, 1.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A new cluster for each condition, so that statistics, counters and a downed ape don't
        // carry over.
        VitalsPeers s;
        // Values are read on the master although peer 1 simulates the ape, so the test also covers
        // that they are replicated.
        Orvane::Player::PlayerVitalsController* seen = s.Vitals(1, 0); // the master's copy of peer 1's ape
        auto value = [&] {
            return s.Read<float>(0, [&] { return k.oxygen ? seen->Oxygen.Get() : seen->Temperature.Get(); });
        };
        s.c.In(1, [&] {
            TestRoom* room = s.Room(1);
            // The cap gives 100 x 0.00625 = 0.625 a second, so 1 is reached after 1.6 s. If the
            // 500 units counted in full it would take 0.32 s, far outside the tolerance below.
            Push(room, k.condition, 500); // above the cap of 100: clamped
            room->blame.Add(s.Player(0));
        });
        const int start = s.Tick(1);
        // Exact equality works because the value is held at the extreme and doesn't step past it.
        ASSERT_TRUE(s.c.StepUntil([&] { return value() == k.extreme; }, 400));
        const int reached = s.Tick(1);
        EXPECT_NEAR((reached - start) / 60.0f, 1.6f, 0.1f) << "100 units at 0.00625 a unit a second";
        ASSERT_TRUE(s.c.StepUntil([&] { return s.Read<bool>(0, [&] { return seen->Downed.Get(); }); }, 500));
        EXPECT_NEAR((s.Tick(1) - reached) / 60.0f, 5.0f, 0.1f);
        ASSERT_TRUE(s.c.StepUntil([&] { return s.tracker[0]->TimesKilledAlly > 0; }, 60));
        // The citation has already arrived; the extra steps give a second one time to show up.
        s.c.Step(10);
        EXPECT_EQ(s.tracker[0]->TimesKilledAlly, 1u) << "cited once";
        EXPECT_EQ(s.tracker[1]->TimesKilledAlly, 0u);
        EXPECT_EQ(s.tracker[1]->TimesDowned, 1) << "the downed ape's own client counts the down";
        // A downed ape reports no health on its own peer.
        EXPECT_EQ(s.Read<float>(1, [&] { return s.Vitals(1, 1)->CurrentHealthValue01(); }), 0.0f);
    }
}

TEST(PlayerVitals, DriftBackOpposedRoomsAndTheDownCounter) {
    VitalsPeers s;
    Orvane::Player::PlayerVitalsController* own = s.Vitals(1, 1);
    auto oxygen = [&] { return s.Read<float>(1, [&] { return own->Oxygen.Get(); }); };
    auto health = [&] { return s.Read<float>(1, [&] { return own->CurrentHealthValue01(); }); };

    // Out of the room at -0.9, the oxygen is back to normal in 0.6 s and stops there.
    s.c.In(1, [&] { Push(s.Room(1), Condition::LowO2, 100); });
    ASSERT_TRUE(s.c.StepUntil([&] { return oxygen() <= -0.9f; }, 400));
    s.c.In(1, [&] { Push(s.Room(1), Condition::LowO2, 0); });
    // Read after the room is switched off and used for the expected time, because the value is at
    // or a little beyond -0.9. At exactly -0.9 a drift of 1.5 a second needs 0.6 s.
    const float left = oxygen();
    int start = s.Tick(1);
    ASSERT_TRUE(s.c.StepUntil([&] { return oxygen() == 0.0f; }, 200));
    EXPECT_NEAR((s.Tick(1) - start) / 60.0f, -left / 1.5f, 0.05f);
    s.c.Step(5);
    EXPECT_EQ(oxygen(), 0.0f) << "no overshoot";

    // At the extreme the health bar shows the time left: 0.4 after 3 s. Leaving after 4.9 s
    // resets the counter, so the next stay needs the full five seconds again.
    s.c.In(1, [&] { Push(s.Room(1), Condition::LowO2, 100); });
    ASSERT_TRUE(s.c.StepUntil([&] { return oxygen() == -1.0f; }, 400));
    start = s.Tick(1);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Tick(1) - start >= 180; }, 400));
    // 180 ticks are 3 s of the five, so 1 - 3/5 = 0.4 is left.
    EXPECT_NEAR(health(), 0.4f, 0.02f);
    // 290 ticks are just under the 300 that would down the ape, so a counter that is not reset
    // would need only a few more ticks at the extreme.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Tick(1) - start >= 290; }, 400));
    s.c.In(1, [&] { Push(s.Room(1), Condition::LowO2, 0); });
    s.c.Step(2);
    // After two steps the oxygen is still close to -1, yet health is full: the bar follows the
    // time spent at the extreme and not the distance from normal.
    EXPECT_EQ(health(), 1.0f) << "the counter is back at 0";
    s.c.In(1, [&] { Push(s.Room(1), Condition::LowO2, 100); });
    ASSERT_TRUE(s.c.StepUntil([&] { return oxygen() == -1.0f; }, 400));
    start = s.Tick(1);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Read<bool>(1, [&] { return own->Downed.Get(); }); }, 500));
    EXPECT_NEAR((s.Tick(1) - start) / 60.0f, 5.0f, 0.1f);
    EXPECT_EQ(s.tracker[0]->TimesKilledAlly + s.tracker[1]->TimesKilledAlly, 0u) << "nobody was blamed";

    // Two rooms pushing in opposite directions both apply, with no drift in that tick.
    VitalsPeers t;
    // The fields are set directly, since Push would clear the first when setting the second.
    t.c.In(1, [&] {
        t.Room(1)->lowO2 = 100;
        t.Room(1)->highO2 = 40;
    });
    Orvane::Player::PlayerVitalsController* other = t.Vitals(1, 1);
    // Measuring starts once the first push has taken effect, so the delay before it doesn't count.
    ASSERT_TRUE(t.c.StepUntil([&] { return t.Read<float>(1, [&] { return other->Oxygen.Get(); }) < 0; }, 20));
    start = t.Tick(1);
    const float first = t.Read<float>(1, [&] { return other->Oxygen.Get(); });
    ASSERT_TRUE(t.c.StepUntil([&] { return t.Tick(1) - start >= 60; }, 200));
    const int ticks = t.Tick(1) - start;
    // The net push is 60 units: 60 x 0.00625 = 0.375 down in a second. Any drift towards 0 would
    // act at 1.5 a second and hide this completely, and the value stays well short of -1, where it
    // would be held.
    EXPECT_NEAR(t.Read<float>(1, [&] { return other->Oxygen.Get(); }) - first, -ticks / 60.0f * 0.00625f * 60.0f, 1e-3f);
}

// Stamina hits sent by another peer to the master's ape.
TEST(PlayerVitals, StaminaHitsDownInPlayButNeverInThePregameLobbyOrWhileSeated) {
    // The amounts are handled by size: 1e9 takes no more than the full bar, and -0.25 takes 0.25
    // instead of giving it. In the pregame lobby a full hit leaves 0.1, so the ape stays up.
    struct Case {
        const char* what;
        bool pregame, seated;
        float hit;
        bool downed;
        float stamina;
    } cases[] = {{"a full hit in play", false, false, 1.0f, true, 0.0f},
                 {"a huge hit is held to one bar", false, false, 1e9f, true, 0.0f},
                 {"a full hit in the pregame lobby", true, false, 1.0f, false, 0.1f},
                 {"a negative amount still takes", false, false, -0.25f, false, 0.75f},
                 {"a seated player ignores hits", false, true, 1.0f, false, 1.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The match is needed because the state machine that is forced into pregame or play
        // belongs to the game manager, which this test fetches by Instance().
        VitalsPeers s(/*withMatch=*/true);
        Orvane::Player::PlayerVitalsController* own = s.Vitals(0, 0);
        s.c.In(0, [&] {
            auto* machine = Orvane::Mission::MatchMachine(Orvane::Session::GameManager::Instance());
            if (k.pregame)
                machine->Machine()->ForceActivateState<Orvane::Mission::PregameStateBehaviour>();
            else
                machine->Machine()->ForceActivateState<Orvane::Mission::PlayStateBehaviour>();
            // The ready flag on the network data is what makes the player count as seated here.
            if (k.seated) s.Ape(0, 0)->NetworkData->IsReady = true;
        });
        s.c.Step(2);
        s.c.In(1, [&] { s.Vitals(0, 1)->Rpc_SubstractStamina(k.hit); });
        // Reading stops at the first change, so recovery has added next to nothing: 0.15 a second
        // is 0.0025 a tick, inside the 0.01 tolerance. A seated player never changes, so the wait
        // runs out after its 30 steps and returns false, and the second condition accepts that.
        ASSERT_TRUE(s.c.StepUntil([&] { return s.Read<float>(0, [&] { return own->Stamina.Get(); }) != 1.0f; }, 30) ||
                    k.seated);
        EXPECT_EQ(s.Read<bool>(0, [&] { return own->Downed.Get(); }), k.downed);
        EXPECT_NEAR(s.Read<float>(0, [&] { return own->Stamina.Get(); }), k.stamina, 0.01f);
    }

    // Recovery at 0.15 a second stops at exactly 1.
    VitalsPeers s;
    Orvane::Player::PlayerVitalsController* own = s.Vitals(0, 0);
    s.c.In(0, [&] { own->SubstractStamina(0.05f); });
    // Losing 0.05 takes a third of a second, about 20 ticks, to win back. The exact comparison
    // holds only if the last step is cut off at 1.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Read<float>(0, [&] { return own->Stamina.Get(); }) == 1.0f; }, 60));
    EXPECT_NEAR(s.Read<float>(0, [&] { return own->CurrentHealthValue01(); }), 1.0f, 1e-6f);
    s.c.In(0, [&] { own->SubstractStamina(0.8f); });
    // Read before another step runs, so no recovery has been added to 1 - 0.8 = 0.2. The
    // temperature and oxygen are normal, so stamina alone sets the value.
    EXPECT_NEAR(s.Read<float>(0, [&] { return own->CurrentHealthValue01(); }), 0.2f, 1e-4f) << "stamina bounds health";
}

// A revive is credited to the peer that sent it, and only when the ape was down.
TEST(PlayerVitals, AReviveCreditsTheHealerThatSentItAndOnlyWhenDown) {
    VitalsPeers s(/*withMatch=*/true);
    Orvane::Player::PlayerVitalsController* seen = s.Vitals(1, 0);
    auto downed = [&] { return s.Read<bool>(0, [&] { return seen->Downed.Get(); }); };
    // Every peer sees the down and the revive in its render step.
    int downs = 0, revives = 0, healedEffects = 0;
    // The listeners sit on the master's copy of peer 1's ape, so the counts show what a peer that
    // doesn't own the ape sees.
    s.c.In(0, [&] {
        seen->OnDownedRender += engine::Unowned([&] { ++downs; });
        seen->OnRevivedRender += engine::Unowned([&] { ++revives; });
        seen->OnHealedEffects += engine::Unowned([&] { ++healedEffects; });
    });

    auto* stats = s.c.In(0, [&] {
        return s.c.Runner(0)->Spawn(std::string("tests/VitalsStats"))->GetComponent<Orvane::Accolades::NetworkPlayerStatsSystem>();
    });
    // The crew's statistics on the master: what the revived ape's player credits is counted
    // only for a revive the master saw, once.
    auto crewRevives = [&] { return s.c.In(0, [&] { return static_cast<int>(stats->StatsOf(s.Player(0)).TimesRevivedAlly); }); };
    // The id is the same on all peers, which is how the copies of this object are found on peers 1
    // and 2 to send calls from there.
    const engine::net::NetworkId statsId = s.c.In(0, [&] { return stats->Object()->Id(); });
    auto copyOn = [&](int peer) {
        return s.c.In(peer, [&]() -> Orvane::Accolades::NetworkPlayerStatsSystem* {
            auto* o = s.c.Runner(peer)->FindObject(statsId);
            return o ? o->GetComponent<Orvane::Accolades::NetworkPlayerStatsSystem>() : nullptr;
        });
    };
    ASSERT_TRUE(s.c.StepUntil([&] { return copyOn(1) && copyOn(2); }));
    auto* forged = copyOn(1);
    auto* bystander = copyOn(2);

    s.c.In(0, [&] { seen->Rpc_HealDowned(s.Player(0)); });
    s.c.Step(10);
    EXPECT_EQ(s.tracker[0]->TimesRevivedAlly, 0u) << "not down: nothing happens, nobody is credited";
    // Peer 1 owns the ape that would have been revived, so the sender is plausible. What is
    // missing is a down and a revive seen by the master.
    s.c.In(1, [&] { forged->Rpc_NotifyCreditReceivedForRevive(s.Player(0)); });
    // A wait for something that must not happen can't end early, so it runs for a full 240 steps,
    // the same limit the real credit gets further down.
    s.c.Step(60 * 4);
    EXPECT_EQ(crewRevives(), 0) << "a credit for a revive nobody saw";

    s.c.In(1, [&] { Push(s.Room(1), Condition::HighTemp, 100); });
    // The heat needs 1.6 s to reach its extreme and five more to down the ape, about 396 ticks,
    // which fits in the 600 allowed.
    ASSERT_TRUE(s.c.StepUntil(downed, 600));
    // The room is switched off so that the revived ape isn't heated again.
    s.c.In(1, [&] { Push(s.Room(1), Condition::HighTemp, 0); });

    s.c.In(0, [&] { seen->Rpc_HealDowned(s.Player(1)); }); // naming someone else as the healer
    // The opposite mismatch to the line above: there the healer names another player, here another
    // peer names the healer. Both must be refused, and the ape is still down after ten steps.
    s.c.In(2, [&] { s.Vitals(1, 2)->Rpc_HealDowned(s.Player(0)); });
    s.c.Step(10);
    EXPECT_TRUE(downed()) << "a heal is only taken from the healer it names";

    s.c.In(0, [&] { seen->Rpc_HealDowned(s.Player(0)); });
    ASSERT_TRUE(s.c.StepUntil([&] { return !downed(); }, 60));
    // The heat reported in the last tick down is applied once in the first tick up, then drifts away.
    EXPECT_LE(s.Read<float>(0, [&] { return seen->Temperature.Get(); }), 100 * 0.00625f / 60.0f + 1e-6f);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.tracker[0]->TimesRevivedAlly == 1u; }, 60));
    s.c.Step(2);
    // One down and one revive in total, so neither the heal sent to the healthy ape nor the two
    // refused ones have raised an event.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(healedEffects, 1);
    EXPECT_EQ(s.tracker[1]->TimesRevivedAlly, 0u);
    EXPECT_EQ(s.tracker[2]->TimesRevivedAlly, 0u);
    ASSERT_TRUE(s.c.StepUntil([&] { return crewRevives() == 1; }, 60 * 4)) << "the real revive counts for the healer";

    // The same call from the same peer as before, now after a real revive. That revive has already
    // been counted, so it can't be used for a second credit.
    s.c.In(1, [&] { forged->Rpc_NotifyCreditReceivedForRevive(s.Player(0)); });
    s.c.In(2, [&] { bystander->Rpc_NotifyCreditReceivedForRevive(s.Player(0)); });
    s.c.In(2, [&] { bystander->Rpc_NotifyBlamedForKillingAlly(s.Player(0)); });
    s.c.Step(60 * 4);
    EXPECT_EQ(crewRevives(), 1) << "the same revive again, a revive of an ape nobody downed";
    EXPECT_EQ(s.c.In(0, [&] { return static_cast<int>(stats->StatsOf(s.Player(0)).TimesKilledAlly); }), 0)
        << "a blame for a down nobody saw";
}

// The notifications that reach the master's statistics about its own ape, each sent by one
// peer: the master itself, the other ape's owner, or a peer without an ape.
TEST(PlayerStatsNotifications, OnlyTheAllowedSenderChangesTheOwnersStatistics) {
    // No match and no crew statistics are needed, since these notifications go straight to the
    // updater on an ape and end in the local tracker of its owner.
    VitalsPeers s;
    BaseTaskSO* mission = nullptr;
    BaseTaskSO* repair = nullptr;
    PickupableSO* hammer = nullptr;
    s.c.In(0, [&] {
        auto* tasks = engine::Asset::CreateInstance<TaskManifestSO>();
        mission = engine::Asset::CreateInstance<BaseTaskSO>();
        repair = engine::Asset::CreateInstance<BaseTaskSO>();
        repair->Category = BaseTaskSO::TaskCategory::MinorRepair;
        repair->ConnectedTask = mission;
        // The calls carry positions in these lists: task 0 is the mission and task 1 the repair
        // connected to it; item 0 is the hammer. The lists are set on peer 0's own copy alone,
        // where the tracker that is checked lives.
        tasks->Tasks = {mission, repair};
        auto* items = engine::Asset::CreateInstance<InteractablesManifest>();
        hammer = engine::Asset::CreateInstance<PickupableSO>();
        items->pickupableSos = {hammer};
        auto* stats = s.Ape(0, 0)->GetComponent<Orvane::Player::PlayerStatsUpdater>();
        stats->taskManifestSo = tasks;
        stats->interactablesManifest = items;
    });
    Orvane::Mission::LocalPlayerStatsTracker* t = s.tracker[0];
    // The rows run in order on one tracker, so expected is a running total and not a change. The
    // unknown index expects 1 because the master's assignment two rows earlier already counted,
    // and moving rows would change the numbers.
    struct Case {
        const char* what;
        int sender;
        std::function<void(Orvane::Player::PlayerStatsUpdater*)> send;
        std::function<std::uint32_t()> count;
        std::uint32_t expected;
    } cases[] = {
        {"a task assigned by a client", 1, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyTaskAssigned(0); },
         [&] { return static_cast<std::uint32_t>(t->TimesAssignedAnyMissionTask); }, 0},
        {"a task assigned by the master", 0, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyTaskAssigned(0); },
         [&] { return static_cast<std::uint32_t>(t->TimesAssignedAnyMissionTask); }, 1},
        {"a repair completed counts as its connected task", 0,
         [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyTaskCompleted(1, 12.5f); },
         [&] { return t->TimesCompletedSpecificTaskSo[mission]; }, 1},
        {"an unknown task index", 0, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyTaskAssigned(65535); },
         [&] { return static_cast<std::uint32_t>(t->TimesAssignedAnyMissionTask); }, 1},
        {"a grab claimed by another peer", 1, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyGrabbedPickupable(0); },
         [&] { return t->TimesGrabbedSpecificPickupable[hammer]; }, 0},
        {"a grab by the owner's own hands", 0, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyGrabbedPickupable(0); },
         [&] { return t->TimesGrabbedSpecificPickupable[hammer]; }, 1},
        {"a blame from a peer without an ape", 2, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyBlamedForKillingAlly(); },
         [&] { return t->TimesKilledAlly; }, 0},
        {"a blame from another ape's owner", 1, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyBlamedForKillingAlly(); },
         [&] { return t->TimesKilledAlly; }, 1},
        {"a revive credit from a peer without an ape", 2,
         [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyCreditReceivedForRevive(); }, [&] { return t->TimesRevivedAlly; }, 0},
        {"a tool hit from a peer without an ape", 2, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyHitByTool(0); },
         [&] { return t->TimesHitBySpecificTool[hammer]; }, 0},
        {"a tool hit from another ape's owner", 1, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyHitByTool(0); },
         [&] { return t->TimesHitBySpecificTool[hammer]; }, 1},
        {"hitting an ally with no task to excuse it", 0, [](Orvane::Player::PlayerStatsUpdater* u) { u->Rpc_NotifyHitAllyWithTool(0); },
         [&] { return t->TimesHitAllyWithSpecificToolForNoReason[hammer]; }, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each call is made on the sender's copy of peer 0's ape, so the target stays the same and
        // the sender alone differs.
        s.c.In(k.sender, [&] { k.send(s.Ape(0, k.sender)->GetComponent<Orvane::Player::PlayerStatsUpdater>()); });
        // A refused call has nothing to wait for. The ten steps after this give it time to arrive
        // in those rows, and also in the row whose total was already reached before sending.
        if (k.expected > 0) {
            ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(0, k.count) >= k.expected; }, 60));
        }
        s.c.Step(10);
        EXPECT_EQ(s.c.In(0, k.count), k.expected);
    }
    // The repair was reported with 12.5 s, and they are booked on the connected mission task, as
    // is its completion.
    EXPECT_FLOAT_EQ(t->ExtraSecondsOnSpecificTaskSo[mission], 12.5f);
    EXPECT_EQ(t->TimesCompletedAnyMissionTask, 1) << "the connected task is a mission task";
    // Looked up with count because operator[] on the map would create the very entry whose absence
    // is checked.
    EXPECT_EQ(t->TimesAssignedSpecificTaskSo.count(repair), 0u);
    // A cancelled mission task lowers the count even without an entry of its own.
    s.c.In(0, [&] { s.Ape(0, 0)->GetComponent<Orvane::Player::PlayerStatsUpdater>()->Rpc_NotifyTaskCancelled(0); });
    s.c.In(0, [&] { t->TimesAssignedSpecificTaskSo.clear(); });
    s.c.In(0, [&] { s.Ape(0, 0)->GetComponent<Orvane::Player::PlayerStatsUpdater>()->Rpc_NotifyTaskCancelled(0); });
    EXPECT_EQ(t->TimesAssignedAnyMissionTask, -1) << "the master's own call runs at once";
    EXPECT_EQ(t->TimesAssignedSpecificTaskSo.count(mission), 0u) << "no entry is made by a cancel";
}
