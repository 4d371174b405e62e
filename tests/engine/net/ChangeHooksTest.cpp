// Change hooks in the render step: which properties raise them, in what order among the
// properties and behaviours of an object, in which frame on the state authority and on the
// proxies, and what a late joiner sees.
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::net;
using namespace testkit;

namespace {

// Hooked properties between unhooked ones, so a hook that read another property's words
// would show in the log.
class HookHead : public NetworkBehaviour {
    ENGINE_COMPONENT(HookHead)

public:
    Networked<int> Plain{this, "Plain"};
    Networked<int> A{this, "A", 0, &HookHead::OnA};
    Networked<Vector3> Between{this, "Between"};
    NetworkArray<int, 3> Slots{this, "Slots", &HookHead::OnSlots};
    Networked<float> B{this, "B", 0.0f, &HookHead::OnB};

    // What this object's behaviours saw, in order, since the test last took it.
    std::vector<std::string> events;

    void OnA() { events.push_back("A=" + std::to_string(A.Get())); }
    void OnSlots() {
        events.push_back("Slots=" + std::to_string(Slots.Get(0)) + "," + std::to_string(Slots.Get(1)) + "," +
                         std::to_string(Slots.Get(2)));
    }
    void OnB() { events.push_back("B=" + std::to_string(static_cast<int>(B.Get()))); }
    void Render() override { events.push_back("R1"); }
};

// A second behaviour of the same object; one of its properties is made when the object is
// first attached and has its hook as a function.
class HookTail : public NetworkBehaviour {
    ENGINE_COMPONENT(HookTail)

public:
    Networked<int> C{this, "C", 0, &HookTail::OnC};
    std::unique_ptr<Networked<int>> Extra;

    void OnC() { Log("C=" + std::to_string(C.Get())); }
    void Render() override { Log("R2"); }

protected:
    void PrepareNetworkedProperties() override {
        Extra = std::make_unique<Networked<int>>(this, "Extra", 0,
                                                 [this] { Log("Extra=" + std::to_string(Extra->Get())); });
    }

private:
    void Log(std::string e) { GetComponent<HookHead>()->events.push_back(std::move(e)); }
};

class ChangeHooks : public ::testing::Test {
protected:
    ScopedPrefab prefab{"test/HookedPair", [](GameObject& go) {
                            go.AddComponent<HookHead>();
                            go.AddComponent<HookTail>();
                        }};
    NetCluster c{3};
    NetworkId id;

    void SetUp() override {
        ASSERT_TRUE(c.StartAll());
        NetworkObject* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id()); });
        ASSERT_NE(obj, nullptr);
        id = obj->Id();
        c.Step(3);
        for (int i = 0; i < c.Count(); ++i) ASSERT_NE(Head(i), nullptr);
        Take();
    }

    HookHead* Head(int peer) { return Find<HookHead>(c.Runner(peer), id); }
    HookTail* Tail(int peer) { return Find<HookTail>(c.Runner(peer), id); }

    // Each peer's log since the last call, as one string a frame, empty when there is none.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (int i = 0; i < c.Count(); ++i) {
            HookHead* h = Head(i);
            std::string line;
            if (h) {
                for (const auto& e : h->events) line += (line.empty() ? "" : " ") + e;
                h->events.clear();
            }
            out.push_back(line);
        }
        return out;
    }

    // Steps `frames` frames and returns, per peer, the frames whose log holds more than the
    // two renders, as "frame: log".
    std::vector<std::vector<std::string>> Frames(int frames) {
        std::vector<std::vector<std::string>> seen(static_cast<size_t>(c.Count()));
        for (int f = 0; f < frames; ++f) {
            c.Step();
            auto lines = Take();
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i] != "R1 R2") seen[i].push_back(std::to_string(f) + ": " + lines[i]);
        }
        return seen;
    }
};

// Behaviours that leave Render or FixedUpdateNetwork to their base, or take them from a
// base between: what the runner still owes each.
class QuietHooked : public NetworkBehaviour, public IAfterTick {
    ENGINE_COMPONENT(QuietHooked)

public:
    Networked<int> Value{this, "Value", 0, &QuietHooked::OnValue};
    std::vector<int> seen;
    int afterTicks = 0;
    void OnValue() { seen.push_back(Value.Get()); }
    void AfterTick() override { ++afterTicks; }
};

class RenderingBase : public NetworkBehaviour {
    ENGINE_COMPONENT(RenderingBase)

public:
    int renders = 0;
    int ticks = 0;
    void Render() override { ++renders; }
    void FixedUpdateNetwork() override { ++ticks; }
};

class InheritedHooks : public RenderingBase {
    ENGINE_COMPONENT(InheritedHooks)
};

struct HookCase {
    const char* name;
    std::function<void(HookHead&, HookTail&)> write;
    // The log of the frame the change is seen in ("" for no hook).
    std::string expected;
};

} // namespace

TEST_F(ChangeHooks, HookedPropertiesRaiseInLayoutOrderOnEveryPeer) {
    const HookCase cases[] = {
        {"one hooked property", [](HookHead& h, HookTail&) { h.A = 1; }, "A=1 R1 R2"},
        {"unhooked properties only",
         [](HookHead& h, HookTail&) {
             h.Plain = 3;
             h.Between = Vector3(1, 2, 3);
         },
         ""},
        {"written twice, the last value",
         [](HookHead& h, HookTail&) {
             h.A = 2;
             h.A = 3;
         },
         "A=3 R1 R2"},
        {"set back to the seen value", [](HookHead& h, HookTail&) {
             h.A = 9;
             h.A = 3;
         },
         ""},
        {"an array element", [](HookHead& h, HookTail&) { h.Slots.Set(1, 9); }, "Slots=0,9,0 R1 R2"},
        {"written out of order: layout order, each behaviour's hooks before its render",
         [](HookHead& h, HookTail& t) {
             t.C = 4;
             h.B = 2;
             h.Plain = 5;
             h.A = 1;
         },
         "A=1 B=2 R1 C=4 R2"},
        {"a property made at attach", [](HookHead&, HookTail& t) { *t.Extra = 5; }, "R1 Extra=5 R2"},
        {"every hooked property at once",
         [](HookHead& h, HookTail& t) {
             h.A = 6;
             h.Slots.Set(2, 1);
             h.B = 7;
             t.C = 8;
             *t.Extra = 9;
         },
         "A=6 Slots=0,9,1 B=7 R1 C=8 Extra=9 R2"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        c.In(0, [&] { tc.write(*Head(0), *Tail(0)); });
        auto seen = Frames(6);
        // Peers step in order on one clock, so the proxies see the state the authority sent
        // in the same frame: every peer raises the hooks in the first frame after the write.
        std::vector<std::string> expected;
        if (!tc.expected.empty()) expected.push_back("0: " + tc.expected);
        for (int i = 0; i < c.Count(); ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], expected) << "peer " << i;
    }
}

TEST_F(ChangeHooks, ALateJoinerSeesChangesFromItsJoinOn) {
    c.In(0, [&] {
        Head(0)->A = 4;
        Tail(0)->C = 5;
    });
    Frames(4);
    int late = c.AddPeer();
    ASSERT_TRUE(c.Start(late).Ok);
    c.Step(2);
    ASSERT_NE(Head(late), nullptr);
    EXPECT_EQ(Head(late)->A.Get(), 4);
    auto lines = Take();
    EXPECT_EQ(lines[static_cast<size_t>(late)].find('='), std::string::npos)
        << "the state a joiner finds is no change: " << lines[static_cast<size_t>(late)];

    c.In(0, [&] { Tail(0)->C = 6; });
    auto seen = Frames(6);
    ASSERT_EQ(seen[static_cast<size_t>(late)].size(), 1u);
    EXPECT_NE(seen[static_cast<size_t>(late)][0].find("R1 C=6 R2"), std::string::npos) << seen[static_cast<size_t>(late)][0];
}

TEST_F(ChangeHooks, AHookSetOrClearedAfterSpawnTakesEffect) {
    std::vector<int> seen(static_cast<size_t>(c.Count()), 0);
    for (int i = 0; i < c.Count(); ++i) Head(i)->Plain.SetChangeHook([&seen, i] { ++seen[static_cast<size_t>(i)]; });
    c.In(0, [&] { Head(0)->Plain = 1; });
    Frames(6);
    EXPECT_EQ(seen, std::vector<int>(static_cast<size_t>(c.Count()), 1));

    for (int i = 0; i < c.Count(); ++i) {
        Head(i)->Plain.SetChangeHook(nullptr);
        Head(i)->A.SetChangeHook(nullptr);
    }
    c.In(0, [&] {
        Head(0)->Plain = 2;
        Head(0)->A = 3;
        Head(0)->B = 4;
    });
    auto frames = Frames(6);
    EXPECT_EQ(seen, std::vector<int>(static_cast<size_t>(c.Count()), 1)) << "a cleared hook stays quiet";
    EXPECT_EQ(frames[0], std::vector<std::string>{"0: B=4 R1 R2"}) << "the other hooks still run";

    // A hook that hooks a later property of its behaviour, and unhooks itself: the walk goes on
    // to that property in the same frame, and nothing runs twice.
    for (int i = 0; i < c.Count(); ++i) {
        HookHead* h = Head(i);
        h->Plain.SetChangeHook([h] {
            h->events.push_back("Plain");
            h->Between.SetChangeHook([h] { h->events.push_back("Between"); });
            h->Plain.SetChangeHook(nullptr);
        });
    }
    c.In(0, [&] {
        Head(0)->Plain = 3;
        Head(0)->Between = Vector3(0, 1, 0);
        Head(0)->B = 5;
    });
    frames = Frames(6);
    for (int i = 0; i < c.Count(); ++i)
        EXPECT_EQ(frames[static_cast<size_t>(i)], std::vector<std::string>{"0: Plain Between B=5 R1 R2"}) << "peer " << i;
}

TEST(ChangeHooksPassedBy, AnObjectThatDrawsNothingStillHearsItsChangesAndInheritedHooksRun) {
    ScopedPrefab quiet{"test/QuietHooked", [](GameObject& go) { go.AddComponent<QuietHooked>(); }};
    ScopedPrefab inherited{"test/InheritedHooks", [](GameObject& go) { go.AddComponent<InheritedHooks>(); }};
    NetCluster c{2};
    ASSERT_TRUE(c.StartAll());
    NetworkObject* q = c.In(0, [&] { return c.Runner(0)->Spawn(quiet.id()); });
    NetworkObject* i = c.In(0, [&] { return c.Runner(0)->Spawn(inherited.id()); });
    ASSERT_TRUE(q && i);
    c.Step(3);
    for (int peer = 0; peer < 2; ++peer) {
        ASSERT_NE(Find<QuietHooked>(c.Runner(peer), q->Id()), nullptr);
        ASSERT_NE(Find<InheritedHooks>(c.Runner(peer), i->Id()), nullptr);
    }
    int rendersBefore[2] = {Find<InheritedHooks>(c.Runner(0), i->Id())->renders,
                            Find<InheritedHooks>(c.Runner(1), i->Id())->renders};
    c.In(0, [&] { q->GetComponent<QuietHooked>()->Value = 7; });
    c.Step(4);
    for (int peer = 0; peer < 2; ++peer) {
        SCOPED_TRACE(peer);
        EXPECT_EQ(Find<QuietHooked>(c.Runner(peer), q->Id())->seen, std::vector<int>{7});
        EXPECT_EQ(Find<InheritedHooks>(c.Runner(peer), i->Id())->renders - rendersBefore[peer], 4) << "one a frame";
    }
    // Ticks run where the state is held, through a tick hook or an inherited hook.
    EXPECT_GT(q->GetComponent<QuietHooked>()->afterTicks, 0);
    EXPECT_GT(i->GetComponent<InheritedHooks>()->ticks, 0);
    EXPECT_EQ(Find<InheritedHooks>(c.Runner(1), i->Id())->ticks, 0);
}
