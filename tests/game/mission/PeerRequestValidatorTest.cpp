// The peer request validator on the master of three peers: who may have a side effect applied
// (the master, the holder of a live task's station or of the station asked about, when that
// station names the effect) and who may ask for a player's task.
#include "engine/net/NetworkObject.h"
#include "engine/net/Rpc.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskDecks.h"
#include "tests/game/mission/TaskTestKit.h"

#include <gtest/gtest.h>

using engine::net::NetworkId;
using engine::net::PlayerRef;
using engine::net::RpcInfo;
using Orvane::Mission::PeerRequestValidator;

namespace {

using tasktest::Sched;

RpcInfo From(PlayerRef sender, bool local = false) {
    RpcInfo info;
    info.Source = sender;
    info.IsInvokeLocal = local;
    return info;
}

TEST(PeerRequestValidator, ASideEffectNeedsTheMasterOrAHeldStationThatNamesIt) {
    Sched s(3);
    TestStation* held = s.HeldStation(1); // the client at 1 holds it
    TestStation* loose = s.HeldStation(1);
    const PlayerRef master = s.Player(0), client = s.Player(1), other = s.Player(2);
    const NetworkId looseId = s.In(0, [&] { return loose->Object()->Id(); });
    BaseTaskSideEffectSO *fast = s.Effect(0, "Fast"), *slow = s.Effect(0, "Slow"), *air = s.Effect(0, "Air"),
                         *push = s.Effect(0, "Push");
    s.In(0, [&] {
        // The task on the held station names Fast in its failures and Air through a deck; the
        // loose station has no task, and its own configuration names Push.
        BaseTaskSO* config = s.Config(0, "Mission");
        config->FailureSideEffects.emplace_back(fast);
        auto* deck = engine::Asset::CreateInstance<Orvane::Interactable::SideEffectDeckSO>();
        deck->Entries.push_back({});
        deck->Entries.back().SideEffect = air;
        config->SuccessDeck = deck;
        std::vector<Orvane::Core::IInteractable*> one{held};
        ASSERT_TRUE(s.Tasks(0)->CreateNewTask(config, 30, one).IsValid());
        loose->config = s.Config(0, "Pair");
        loose->config->StartSideEffects.emplace_back(push);
    });
    struct Case {
        const char* what;
        RpcInfo info;
        BaseTaskSideEffectSO* effect;
        NetworkId about;
        bool allowed;
    } cases[] = {
        {"this peer itself", From(master, true), slow, {}, true},
        {"the master client", From(master), slow, {}, true},
        {"the holder of a live task's station that names it", From(client), fast, {}, true},
        {"named through the task's deck", From(client), air, {}, true},
        {"a holder whose station does not name it", From(client), slow, {}, false},
        {"a peer that holds nothing", From(other), fast, {}, false},
        {"a station without a task, not asked about", From(client), push, {}, false},
        {"the station asked about, which names it", From(client), push, looseId, true},
        {"a station asked about that the sender does not hold", From(other), push, looseId, false},
        {"no side effect", From(client), nullptr, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = s.In(0, [&] { return PeerRequestValidator::SideEffectRequest(c.info, c.effect, c.about); });
        EXPECT_EQ(why.empty(), c.allowed) << why;
    }
}

TEST(PeerRequestValidator, APlayersTaskComesFromThatPlayerForATaskASourceNamesWhileItHasNone) {
    Sched s(3);
    auto stations = s.Stations(2);
    const PlayerRef master = s.Player(0), client = s.Player(1), other = s.Player(2);
    BaseTaskSO *mission = s.Config(0, "Mission"), *pair = s.Config(0, "Pair");
    engine::GameObject* source = s.In(0, [&] {
        auto* go = engine::GameObject::Create("Spreader");
        go->AddComponent<tasktest::TaskSource>()->task = mission;
        return go;
    });
    struct Case {
        const char* what;
        RpcInfo info;
        PlayerRef target;
        BaseTaskSO* task;
        bool allowed;
    } cases[] = {
        {"a client for itself", From(client), client, mission, true},
        {"the master for another", From(master), other, mission, true},
        {"a client for another", From(client), other, mission, false},
        {"a task no source names", From(client), client, pair, false},
        {"a player not in the session", From(master), PlayerRef::FromRaw(42), mission, false},
        {"no task", From(client), client, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = s.In(0, [&] { return PeerRequestValidator::TaskRequest(c.info, c.target, c.task); });
        EXPECT_EQ(why.empty(), c.allowed) << why;
    }
    // A player who already has the task, or a source that is gone, stops the next one.
    s.In(0, [&] {
        std::vector<Orvane::Core::IInteractable*> one{stations[0]};
        TaskProgress made = s.Tasks(0)->CreateNewTask(mission, 30, one);
        s.Tasks(0)->LimitTaskVisibility(mission, made.TaskId, std::span<const PlayerRef>(&client, 1));
        EXPECT_FALSE(PeerRequestValidator::TaskRequest(From(client), client, mission).empty()) << "it has one";
        EXPECT_TRUE(PeerRequestValidator::TaskRequest(From(other), other, mission).empty());
        engine::Object::DestroyImmediate(source);
        EXPECT_FALSE(PeerRequestValidator::TaskRequest(From(other), other, mission).empty()) << "no source left";
    });
}

} // namespace
