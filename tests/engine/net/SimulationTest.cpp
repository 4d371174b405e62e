// Ticks, per-tick input, tick timers and the deterministic generator.
#include "engine/net/NetworkButtons.h"
#include "engine/net/NetworkEvents.h"
#include "engine/net/NetworkRNG.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;
using namespace engine::net;
using namespace testkit;
using testkit::NetCluster;

namespace {

// The input for one tick. NetworkFields lists the members by pointer, so a field added to the
// struct has to join the tuple too if code walking that tuple is to see it.
struct Pad {
    Vector2 Move;
    NetworkButtons Buttons;
    static constexpr auto NetworkFields() { return std::tuple{&Pad::Move, &Pad::Buttons}; }
};

// Records what the runner calls. FixedUpdateNetwork adds to exactly one of moves and missing per
// tick, so their sum is the number of ticks simulated, which a test compares with the BeforeTick
// count.
class Driven : public NetworkBehaviour, public IBeforeTick, public IBeforeAllTicks {
    ENGINE_COMPONENT(Driven)

public:
    std::vector<float> moves;
    int missing = 0;
    int beforeTicks = 0;
    // One entry per BeforeAllTicks call, holding the number of ticks announced for that frame.
    std::vector<int> batches;
    std::vector<int> ticks;
    void BeforeTick() override { ++beforeTicks; }
    void BeforeAllTicks(bool, int count) override { batches.push_back(count); }
    void FixedUpdateNetwork() override {
        ticks.push_back(Runner()->Tick());
        Pad pad;
        if (GetInput(pad))
            moves.push_back(pad.Move.x);
        else
            ++missing;
    }
};

} // namespace

TEST(NetSimulation, TicksRunAtTheTickRateWhereTheObjectIsSimulated) {
    ScopedPrefab prefab("test/Driven", [](GameObject& go) { go.AddComponent<Driven>(); });
    testkit::ClusterOptions options;
    options.frame = 1.0f / 30.0f;
    NetCluster c(3, options);
    ASSERT_TRUE(c.StartAll());
    // Three roles on three peers: runner 0 spawns the object and holds state authority, player 2
    // on runner 1 gets input authority, and runner 2 is a plain proxy.
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id(), {}, Quaternion::identity, PlayerRef::FromRaw(2)); });
    c.Step(2);
    Driven* sa = obj->GetComponent<Driven>();
    Driven* ia = Find<Driven>(c.Runner(1), obj->Id());
    Driven* proxy = Find<Driven>(c.Runner(2), obj->Id());
    // Drops the ticks of the two settling frames, so the counts below cover the next 15 frames
    // alone. The proxy's list is not cleared, because it must have stayed empty from the start.
    sa->ticks.clear();
    ia->ticks.clear();
    c.Step(15); // half a second at 30 frames per second, 60 ticks per second
    EXPECT_EQ(sa->ticks.size(), 30u);
    EXPECT_EQ(ia->ticks.size(), 30u) << "the input authority simulates too";
    EXPECT_TRUE(proxy->ticks.empty());
    EXPECT_EQ(sa->batches.back(), 2);
    EXPECT_EQ(sa->beforeTicks, static_cast<int>(sa->moves.size() + sa->missing));
    // Thirty ticks with no gap run from n to n + 29.
    EXPECT_EQ(sa->ticks.back() - sa->ticks.front(), 29);
    EXPECT_NEAR(c.Runner(0)->SimulationTime(), c.Runner(0)->Tick() / 60.0f, 1e-5f);
    EXPECT_NEAR(c.Runner(0)->Tick(), c.Runner(2)->Tick(), 1) << "peers share the session's tick";
}

TEST(NetSimulation, InputBelongsToTheInputAuthorityAndMayBeMissing) {
    ScopedPrefab prefab("test/Driven", [](GameObject& go) { go.AddComponent<Driven>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    // Runner 1 spawns the object and names its own player, so state and input authority meet on
    // one peer and no input has to travel.
    NetworkObject* obj = c.In(1, [&] { return c.Runner(1)->Spawn(prefab.id(), {}, Quaternion::identity, PlayerRef::FromRaw(2)); });
    int tick = 0;
    bool give = true;
    int missingCallbacks = 0;
    auto* events = c.Runner(1)->GetComponent<NetworkEvents>();
    auto onInput = [&](NetworkRunner*, NetworkInput& in) {
        // Returning without Set leaves the tick without input, and the counter stands still.
        if (!give) return;
        Pad pad;
        // Sends 1, 2, 3 and so on, so moves[i] == i + 1 fails if an input is skipped, repeated or
        // reordered.
        pad.Move = Vector2(static_cast<float>(++tick), 0);
        in.Set(pad);
    };
    events->OnInput.Add(engine::Unowned(onInput));
    events->OnInputMissing.Add(engine::Unowned([&](NetworkRunner*, PlayerRef p, NetworkInput&) {
        EXPECT_EQ(p, PlayerRef::FromRaw(2));
        ++missingCallbacks;
    }));
    c.Step(3);
    Driven* d = obj->GetComponent<Driven>();
    ASSERT_FALSE(d->moves.empty());
    for (size_t i = 0; i < d->moves.size(); ++i) EXPECT_EQ(d->moves[i], static_cast<float>(i + 1));
    Pad seen;
    EXPECT_FALSE(c.Runner(0)->TryGetInputForPlayer(PlayerRef::FromRaw(2), seen)) << "input stays with its peer";
    give = false;
    // Taken as a baseline, since ticks may have gone without input earlier. The three steps that
    // follow run one tick each.
    int before = d->missing;
    c.Step(3);
    EXPECT_EQ(d->missing - before, 3);
    EXPECT_EQ(missingCallbacks, 3);
}

TEST(NetSimulation, TickTimersExpireAtTheSameTickOnEveryPeer) {
    class Timed : public NetworkBehaviour {
    public:
        Networked<TickTimer> Delay{this, "Delay"};
    };
    ScopedPrefab prefab("test/Timed", [](GameObject& go) { go.AddComponent<Timed>(); });
    NetCluster c(2);
    ASSERT_TRUE(c.StartAll());
    NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
    NetworkRunner* r0 = c.Runner(0);
    // A timer that was never set is neither running nor expired, so code that treats "not set" as
    // "done" has to ask ExpiredOrNotRunning.
    EXPECT_FALSE(TickTimer::None().IsRunning());
    EXPECT_FALSE(TickTimer::None().Expired(r0));
    EXPECT_TRUE(TickTimer::None().ExpiredOrNotRunning(r0));
    EXPECT_FALSE(TickTimer::None().RemainingTime(r0).has_value());
    TickTimer t = TickTimer::CreateFromSeconds(r0, 2.0f);
    // 2 seconds at 60 ticks per second is 120 ticks.
    EXPECT_EQ(*t.TargetTick(), r0->Tick() + 120);
    EXPECT_FLOAT_EQ(*t.RemainingTime(r0), 2.0f);
    // Zero seconds targets the current tick, which already counts as expired: expiry includes the
    // target tick itself.
    EXPECT_TRUE(TickTimer::CreateFromSeconds(r0, 0).Expired(r0));
    EXPECT_FALSE(TickTimer::CreateFromSeconds(nullptr, 1).IsRunning());

    // Half a second is 30 ticks, which leaves time for the value to reach the other peer before it
    // expires.
    c.In(0, [&] { obj->GetComponent<Timed>()->Delay = TickTimer::CreateFromSeconds(r0, 0.5f); });
    c.Step(2);
    auto* remote = Find<Timed>(c.Runner(1), obj->Id());
    TickTimer replicated = remote->Delay.Get();
    EXPECT_EQ(replicated, obj->GetComponent<Timed>()->Delay.Get());
    EXPECT_FALSE(replicated.Expired(c.Runner(1)));
    c.StepUntil([&] { return replicated.Expired(c.Runner(1)); });
    // Stepping stops as soon as the timer reports expiry, so equality shows that it fires on the
    // target tick, neither earlier nor later.
    EXPECT_EQ(c.Runner(1)->Tick(), replicated.targetTick);
    EXPECT_EQ(*replicated.RemainingTime(c.Runner(1)), 0.0f);
}

TEST(NetSimulation, GeneratorIsAValueWithAFixedSequence) {
    NetworkRNG a(12345);
    NetworkRNG copy = a;
    auto draw = [](NetworkRNG rng) { return rng.NextUInt32(); }; // by value: the caller's stays
    EXPECT_EQ(draw(a), draw(a));
    // Holds only if the draws above left the state of a untouched.
    EXPECT_EQ(a.NextUInt32(), copy.NextUInt32());
    EXPECT_NE(NetworkRNG(1).NextUInt32(), NetworkRNG(2).NextUInt32());
    EXPECT_EQ(NetworkRNG(-7), NetworkRNG(-7));

    // Range draws stay in range and reach both ends.
    NetworkRNG r(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.RangeExclusive(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        seen.insert(v);
        int w = r.RangeInclusive(-2, 2);
        ASSERT_GE(w, -2);
        ASSERT_LE(w, 2);
        float f = r.NextSingle();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // The exclusive range 3 to 8 has the values 3, 4, 5, 6 and 7.
    EXPECT_EQ(seen.size(), 5u);
    // An empty range gives back its lower bound.
    EXPECT_EQ(r.RangeExclusive(5, 5), 5);

    // The unit draw is the next output divided by 2^32 - 1 (so its largest output gives 1).
    NetworkRNG unit(0);
    // Draws from a temporary copy, so unit still stands before its first output when NextDouble is
    // called.
    std::uint32_t u = NetworkRNG(unit).NextUInt32();
    EXPECT_EQ(unit.NextDouble(), static_cast<double>(u) / 4294967295.0);
    EXPECT_EQ(NetworkRNG(0).NextSingle(), static_cast<float>(static_cast<double>(u) / 4294967295.0));
}

TEST(NetSimulation, GeneratorMatchesThePublishedSequence) {
    // The reference generator's demonstration seeding (initstate 42, stream 54) gives these
    // first outputs; an int32 seed of 42 uses the same stream.
    NetworkRNG r(42);
    EXPECT_EQ(r.NextUInt32(), 0xa15c02b7u);
    EXPECT_EQ(r.NextUInt32(), 0x7b47f409u);
    EXPECT_EQ(r.NextUInt32(), 0xba1d3330u);
}
