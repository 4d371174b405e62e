/*
 * Starts a cluster of peers in one process, spawns the same animated prefab on them, and checks
 * that what the state authority does to its animator shows up on the others. Parameters and jumps
 * to a state are made on the plain Animator of peer 0, while triggers go through NetworkAnimator.
 * Each peer's own state machine then runs the transitions, and a behaviour on the Eat state counts
 * the entries. The single test is one long sequence: counters and states carry over from step to
 * step, so inserting or reordering a step changes the numbers expected later.
 */
#include "AnimationFixture.h"

#include "engine/render/animation/NetworkAnimator.h"
#include "engine/render/animation/StateMachineBehaviour.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

using namespace engine;
using namespace engine::render;

namespace {

// Counts the entries into the state it is put on that came by a transition (not by a jump
// to the authority's state), on its animator's object.
class EntryCount : public Behaviour {
    ENGINE_COMPONENT(EntryCount)
public:
    int jumps = 0;
};
class CountEntries : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        // A transition with a duration is still blending when its destination is entered, so
        // IsInTransition(0) tells it from a direct jump. The 0.2 duration of the transition into
        // Eat matters for this.
        if (auto* c = a.GetComponent<EntryCount>(); c && a.IsInTransition(0)) ++c->jumps;
    }
};

class NetworkAnimatorTest : public anim_tests::AnimationFixture {
protected:
    NetworkAnimatorTest() {
        // The controller below names the behaviour by this string, so the name has to be
        // registered before that asset is loaded.
        RegisterStateMachineBehaviour<CountEntries>("test::CountEntries");
        // With Speed 0.5 the machine settles in Walk, since 0.5 is above the 0.1 threshold; with 0
        // it goes back to Idle. Eat leaves half-way through without a blend. Nothing leads into
        // Dance, and only the trigger leads out of it.
        WriteAsset("anim/Net.controller.json", "engine::render::AnimatorController", R"({
          "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Crouch", "type": "Bool"}, {"name": "Skin", "type": "Int"},
                         {"name": "ActionEatTrigger", "type": "Trigger"}],
          "layers": [{"name": "Base", "stateMachine": {"defaultState": "Idle", "states": [
            {"name": "Idle", "transitions": [{"destination": "Walk", "duration": 0.1,
              "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.1}]}]},
            {"name": "Walk", "transitions": [{"destination": "Idle", "duration": 0.1,
              "conditions": [{"mode": "Less", "parameter": "Speed", "threshold": 0.1}]}]},
            {"name": "Eat", "behaviours": [{"type": "test::CountEntries"}],
             "transitions": [{"destination": "Idle", "hasExitTime": true, "exitTime": 0.5, "duration": 0}]},
            {"name": "Dance"}],
            "anyStateTransitions": [{"destination": "Eat", "duration": 0.2,
              "conditions": [{"mode": "If", "parameter": "ActionEatTrigger"}]}]}}]})");
    }

    // Members are initialised before the constructor body runs, so this function can load the
    // controller only when it is called after the body has written it.
    testkit::ScopedPrefab prefab{"test/Ape", [](GameObject& go) {
        auto* a = go.AddComponent<Animator>();
        a->SetRuntimeAnimatorController(AssetDatabase::Load<AnimatorController>("anim/Net.controller.json"));
        go.AddComponent<EntryCount>();
        go.AddComponent<NetworkAnimator>();
    }};
};

TEST_F(NetworkAnimatorTest, ParametersStatesAndTriggersReachEveryPeerOnce) {
    testkit::NetCluster c(3);
    ASSERT_TRUE(c.StartAll());
    // Peer 0 holds the state authority, peer 1 the input authority.
    net::PlayerRef driver = c.Runner(1)->LocalPlayer();
    net::NetworkId id = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id(), {}, Quaternion::identity, driver)->Id(); });
    // The spawned object reaches the other peers only after some steps; the lookups below
    // dereference what they find and need it to exist on all three.
    ASSERT_TRUE(c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!testkit::Find<Animator>(c.Runner(i), id)) return false;
        return true;
    }));
    auto animator = [&](int i) { return testkit::Find<Animator>(c.Runner(i), id); };
    auto state = [&](int i, const char* name) {
        return c.In(i, [&] { return animator(i)->GetCurrentAnimatorStateInfo(0).IsName(name); });
    };
    // The condition has to hold on the three peers at the same check, not on each at some time of
    // its own.
    auto everywhere = [&](const std::function<bool(int)>& test) {
        return c.StepUntil([&] { return test(0) && test(1) && test(2); }, 120);
    };

    // Written on peer 0 only, so the values read on peers 1 and 2 below must have come over the
    // network.
    c.In(0, [&] {
        animator(0)->SetFloat("Speed", 0.5f);
        animator(0)->SetBool("Crouch", true);
        animator(0)->SetInteger("Skin", 3);
    });
    EXPECT_TRUE(everywhere([&](int i) { return state(i, "Walk"); })) << "the parameters drive every peer's machine";
    for (int i = 1; i < 3; ++i)
        c.In(i, [&] {
            EXPECT_FLOAT_EQ(animator(i)->GetFloat("Speed"), 0.5f);
            EXPECT_TRUE(animator(i)->GetBool("Crouch"));
            EXPECT_EQ(animator(i)->GetInteger("Skin"), 3);
        });

    c.In(0, [&] { testkit::Find<NetworkAnimator>(c.Runner(0), id)->SetTrigger("ActionEatTrigger"); });
    auto jumps = [&](int i) { return testkit::Find<EntryCount>(c.Runner(i), id)->jumps; };
    EXPECT_TRUE(everywhere([&](int i) { return jumps(i) == 1; })) << "each peer's own transition took the trigger";
    // Time for a repeated trigger to show up as a second entry, and for Eat to run out. Speed is
    // still 0.5, so the machine passes through Idle and ends in Walk again.
    c.Step(90);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(jumps(i), 1) << "peer " << i << ": the trigger fired once";
        EXPECT_TRUE(state(i, "Walk")) << "peer " << i << ": back through Idle to Walk";
        // The transition must have used the trigger up; one still pending would start Eat again.
        c.In(i, [&] { EXPECT_FALSE(animator(i)->GetTrigger(Animator::StringToHash("ActionEatTrigger"))); });
    }

    // The input authority may play a trigger ahead; the authority's own call then does not
    // repeat it there. A proxy cannot trigger at all.
    c.In(1, [&] { testkit::Find<NetworkAnimator>(c.Runner(1), id)->SetTrigger("ActionEatTrigger", true); });
    c.Step(1);
    EXPECT_EQ(jumps(1), 2) << "at once on the input authority";
    // Peers 0 and 2 go from 1 to 2 here, while peer 1 is already at 2 and would reach 3 if it
    // played the trigger again.
    c.In(0, [&] { testkit::Find<NetworkAnimator>(c.Runner(0), id)->SetTrigger("ActionEatTrigger"); });
    EXPECT_TRUE(everywhere([&](int i) { return jumps(i) == 2; }));
    c.Step(90);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(jumps(i), 2) << "peer " << i;
    // Peer 2 holds neither authority, so even the play-ahead argument does not help it: the call
    // ends in a warning and its count stays at 2.
    c.In(2, [&] { testkit::Find<NetworkAnimator>(c.Runner(2), id)->SetTrigger("ActionEatTrigger", true); });
    EXPECT_TRUE(c.log.Contains(LogType::Warning, "a trigger is set by the state authority only"));
    c.Step(5);
    EXPECT_EQ(jumps(2), 2);
    // No parameter can bring a machine to Dance, so the other peers get there only by taking over
    // the authority's state. Such a jump must not count as an entry into Eat.
    c.In(0, [&] {
        animator(0)->SetFloat("Speed", 0.0f);
        animator(0)->Play("Dance");
    });
    EXPECT_TRUE(everywhere([&](int i) { return state(i, "Dance"); }));
    c.Step(30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(jumps(i), 2) << "peer " << i;
        EXPECT_TRUE(state(i, "Dance")) << "peer " << i;
    }

    // A peer that joins late takes the states as they are and replays no trigger.
    int late = c.AddPeer();
    ASSERT_TRUE(c.Start(late).Ok);
    ASSERT_TRUE(c.StepUntil([&] { return testkit::Find<Animator>(c.Runner(late), id) != nullptr; }));
    c.Step(5);
    EXPECT_TRUE(state(late, "Dance"));
    // Its counter starts at 0 with the new object, and the two triggers the others have played
    // must not reach it.
    EXPECT_EQ(jumps(late), 0);
}

} // namespace
