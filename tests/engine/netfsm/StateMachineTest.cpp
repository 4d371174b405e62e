// The state-machine addon: switches made on the state authority, seen on every peer.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/netfsm/IStateMachineOwner.h"
#include "engine/netfsm/StateMachineController.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::net;
using namespace engine::netfsm;
using testkit::NetCluster;

namespace {

// Every hook call as "player:State:hook".
std::vector<std::string>* g_trace = nullptr;

// Gathers what the tests compare: the four enter and exit hooks go into the trace as text, while
// the two hooks that repeat are only counted, so the trace holds just the switches and can be
// compared exactly.
class TracedState : public StateBehaviour {
public:
    explicit TracedState(std::string name) : name_(std::move(name)) {}
    void Note(const char* hook) {
        // The number is the local player of the runner this copy belongs to, so peer index 0 shows
        // up as "1" and index 2 as "3". Nothing is recorded while g_trace is null.
        if (g_trace) g_trace->push_back(std::to_string(Runner()->LocalPlayer().raw) + ":" + name_ + ":" + hook);
    }
    void OnEnterState() override { Note("enter"); }
    void OnExitState() override { Note("exit"); }
    void OnFixedUpdate() override { ++ticks; }
    void OnEnterStateRender() override { Note("render-enter"); }
    void OnExitStateRender() override { Note("render-exit"); }
    void OnRender() override { ++renders; }
    bool CanEnterState() override { return enterable; }
    int ticks = 0;
    int renders = 0;
    // Clearing this makes TryActivateState refuse the state, as the forced switch test does with
    // Summary.
    bool enterable = true;

private:
    std::string name_;
};
struct Lobby : TracedState {
    Lobby() : TracedState("Lobby") {}
};
struct Play : TracedState {
    Play() : TracedState("Play") {}
};
struct Summary : TracedState {
    Summary() : TracedState("Summary") {}
};

// Keeps a shared pointer to the machine it hands over, so that a test can reach the machine of one
// peer through that peer's copy of the object.
class Match : public NetworkBehaviour, public IStateMachineOwner {
public:
    std::shared_ptr<StateMachine> machine;
    int collected = 0;
    void CollectStateMachines(std::vector<std::shared_ptr<StateMachine>>& machines) override {
        ++collected;
        // A state's place in this list is its id: Lobby 0, Play 1, Summary 2. The tests pass these
        // numbers directly, so a change of order breaks them. The states are looked up on the same
        // object, and the prefab adds them after Match, so this has to run once the whole object
        // is built.
        machine = StateMachine::Create("Game State", {GetComponent<Lobby>(), GetComponent<Play>(), GetComponent<Summary>()});
        machines.push_back(machine);
    }
};

// Members are destroyed in reverse order, so the cluster goes before the prefab and the trace it
// uses. The destructor body runs before that and clears g_trace, so hooks called while the cluster
// shuts down record nothing.
struct Fixture {
    std::vector<std::string> trace;
    testkit::ScopedPrefab prefab{"test/Match", [](GameObject& go) {
        go.AddComponent<StateMachineController>();
        go.AddComponent<Match>();
        go.AddComponent<Lobby>();
        go.AddComponent<Play>();
        go.AddComponent<Summary>();
    }};
    NetCluster c{3};
    NetworkId id;
    Fixture() {
        // Set before the peers start and spawn, otherwise the first enter hooks would be lost.
        g_trace = &trace;
        EXPECT_TRUE(c.StartAll());
        // Peer 0 spawns the object and so starts as its state authority; the two steps after this
        // let the spawn reach the other peers.
        id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id())->Id(); });
        c.Step(2);
    }
    ~Fixture() { g_trace = nullptr; }
    StateMachine* Machine(int peer) {
        NetworkObject* o = c.Runner(peer)->FindObject(id);
        // Null when the peer does not have the object. The pointer is owned by that peer's Match
        // and must not be kept past it.
        return o ? o->GetComponent<Match>()->machine.get() : nullptr;
    }
    std::vector<std::string> Take() {
        // Emptying the trace makes each expectation cover only the hooks called since the last
        // Take.
        auto out = trace;
        trace.clear();
        return out;
    }
};

} // namespace

TEST(NetStateMachine, StartsInTheFirstStateOnEveryPeer) {
    Fixture f;
    // Only peer 0, the state authority, calls the plain enter hook; the render hook is called on
    // all three. The order of the entries counts too.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"1:Lobby:enter", "1:Lobby:render-enter", "2:Lobby:render-enter",
                                                  "3:Lobby:render-enter"}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(f.Machine(i), nullptr);
        EXPECT_EQ(f.Machine(i)->Name(), "Game State");
        EXPECT_EQ(f.Machine(i)->ActiveStateId(), 0);
        EXPECT_NE(dynamic_cast<Lobby*>(f.Machine(i)->ActiveState()), nullptr);
        EXPECT_EQ(f.Machine(i)->GetState<Summary>()->StateId(), 2);
    }
    EXPECT_EQ(f.c.Runner(0)->FindObject(f.id)->GetComponent<Match>()->collected, 1);
    EXPECT_GT(f.Machine(0)->GetState<Lobby>()->ticks, 0);
    EXPECT_EQ(f.Machine(1)->GetState<Lobby>()->ticks, 0) << "the tick hook runs on the state authority only";
    EXPECT_GT(f.Machine(2)->GetState<Lobby>()->renders, 0);
}

TEST(NetStateMachine, ForcedSwitchesAreSeenOnEveryPeer) {
    Fixture f;
    f.Take();
    f.c.In(0, [&] {
        EXPECT_TRUE(f.Machine(0)->ForceActivateState<Play>());
        EXPECT_FALSE(f.Machine(0)->ForceActivateState(1)) << "the active state again changes nothing";
    });
    f.c.Step(2);
    // The authority finishes exit and enter before its render hooks follow. The other peers get
    // the render pair only.
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"1:Lobby:exit", "1:Play:enter", "1:Lobby:render-exit", "1:Play:render-enter",
                                                  "2:Lobby:render-exit", "2:Play:render-enter", "3:Lobby:render-exit",
                                                  "3:Play:render-enter"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.Machine(i)->ActiveStateId(), 1) << i;
        EXPECT_EQ(f.Machine(i)->PreviousStateId(), 0) << i;
        EXPECT_NE(dynamic_cast<Lobby*>(f.Machine(i)->PreviousState()), nullptr);
    }
    f.c.Step(30);
    // 30 steps plus the 2 before them are 32/60, about 0.533 s. The margin of one and a half ticks
    // accepts roughly 0.508 to 0.558.
    EXPECT_NEAR(f.Machine(2)->StateTime(), 0.5f + 2.0f / 60.0f, 1.5f / 60.0f);

    // Only the state authority switches.
    f.c.In(1, [&] { EXPECT_FALSE(f.Machine(1)->ForceActivateState(2)); });
    f.c.Step(2);
    EXPECT_EQ(f.Machine(0)->ActiveStateId(), 1);
    EXPECT_TRUE(f.c.log.Contains(LogType::Warning, "needs the state authority"));

    // Checked switches ask the states.
    f.c.In(0, [&] {
        // Set on peer 0's copy, because that is the peer whose machine is asked to switch.
        f.Machine(0)->GetState<Summary>()->enterable = false;
        EXPECT_FALSE(f.Machine(0)->TryActivateState(2));
    });
}

TEST(NetStateMachine, DelayedSwitchWaitsAndTheLastRequestWins) {
    Fixture f;
    f.c.In(0, [&] {
        f.Machine(0)->SetPendingState(2, 0.5f);
        f.Machine(0)->SetPendingState(1, 0.25f); // replaces the pending one
    });
    f.c.Step(5);
    // 5 steps are about 0.083 s, short of the 0.25 s delay, so Lobby is still active. The request
    // was made on peer 0 but is read on peer 1, which shows that pending switches are replicated.
    EXPECT_EQ(f.Machine(1)->ActiveStateId(), 0);
    EXPECT_TRUE(f.Machine(1)->HasPendingState());
    EXPECT_EQ(f.Machine(1)->PendingStateId(), 1);
    // This makes 20 steps. The 0.25 s request is due after 15 ticks at 60 a second, while the
    // replaced 0.5 s one would need 30.
    f.c.Step(15);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Machine(i)->ActiveStateId(), 1) << i;
    EXPECT_FALSE(f.Machine(2)->HasPendingState());
    f.Take();
    f.c.In(0, [&] { f.Machine(0)->SetPendingState(1); }); // pending the active state: nothing switches
    f.c.Step(2);
    EXPECT_TRUE(f.Take().empty());
    EXPECT_FALSE(f.Machine(0)->HasPendingState());
}

TEST(NetStateMachine, LateJoinerAndNewAuthorityContinueTheActiveState) {
    Fixture f;
    f.c.In(0, [&] { f.Machine(0)->ForceActivateState(1); });
    f.c.Step(2);
    f.Take();
    int late = f.c.AddPeer();
    ASSERT_TRUE(f.c.Start(late).Ok);
    f.c.Step(2);
    // The joiner enters Play for rendering without replaying Lobby, and the exact match also shows
    // that the older peers call no hook again.
    EXPECT_EQ(f.Take(), std::vector<std::string>{"4:Play:render-enter"});
    EXPECT_EQ(f.Machine(late)->ActiveStateId(), 1);

    f.c.In(1, [&] { f.c.Runner(1)->FindObject(f.id)->RequestStateAuthority(); });
    f.c.Step(2);
    ASSERT_TRUE(f.c.Runner(1)->FindObject(f.id)->HasStateAuthority());
    EXPECT_TRUE(f.Take().empty()) << "a new state authority enters nothing";
    // The two steps above may already have ticked Play on peer 1, so the count is compared with
    // this value and not with zero.
    int before = f.Machine(1)->GetState<Play>()->ticks;
    f.c.Step(3);
    EXPECT_GT(f.Machine(1)->GetState<Play>()->ticks, before);
    f.c.In(1, [&] { f.Machine(1)->ForceActivateState(2); });
    // The change travels as state, once per interval of ticks each way.
    f.c.StepUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (f.Machine(i)->ActiveStateId() != 2) return false;
        return true;
    }, 60);
    // Repeats the check after the wait, so that running out of the 60 steps fails with the index
    // of the peer that fell behind.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.Machine(i)->ActiveStateId(), 2) << i;
}
