/*
 * Drives characters through trigger volumes and components on their own object that hook into the
 * controller's tick, and checks which processors run, when and in what order. A processor is let
 * in and released by its start and stop conditions and is then called by priority in each stage,
 * where one that suppresses shuts out those after it. The helper classes either record their calls
 * or take a stage over. The tests step whole frames and read the outcome from the trace, the call
 * counts and FixedData.
 */
#include "KccFixture.h"

#include "engine/physics/PhysicsMessages.h"

#include <cmath>
#include <limits>

using namespace kcc_test;

namespace {

// A force volume: pushes whoever is inside, rotated by the volume.
class Push : public LocalProcessor {
    ENGINE_COMPONENT(Push)
public:
    Vector3 force;
    testkit::Trace* trace = nullptr;
    // The frame of entry gets no Stay, so the force is added here too and that frame pushes like
    // the later ones.
    void OnEnter(CharacterController& c, CharacterData&) override {
        Note("Enter");
        c.AddExternalForce(transform()->rotation() * force);
    }
    void OnStay(CharacterController& c, CharacterData&) override {
        Note("Stay");
        c.AddExternalForce(transform()->rotation() * force);
    }
    void OnExit(CharacterController&, CharacterData&) override { Note("Exit"); }

private:
    // The trace is optional: a volume without one pushes without recording. Entries read as object
    // name and event, such as Wind:Enter.
    void Note(const char* what) {
        if (trace) trace->Add(gameObject()->name(), what);
    }
};

// Takes over the flight to a destination at the top of its arc.
class Pad : public LocalProcessor {
    ENGINE_COMPONENT(Pad)
public:
    Vector3 destination;
    int exits = 0;
    float GetPriority(CharacterController&) override { return std::numeric_limits<float>::max(); }
    // Refuses a character level with or above the destination. OnEnter takes the square root of
    // the remaining rise, which under downward gravity is real only while that rise is not
    // negative.
    bool CanStartProcessing(CharacterController& c) override { return c.FixedData().TargetPosition.y < destination.y; }
    // A single grounded tick is not enough, the one before must have been grounded too. OnEnter
    // clears IsGrounded so that the state it leaves behind cannot meet this condition.
    bool CanStopProcessing(CharacterController& c) override {
        return c.FixedData().IsGrounded && c.FixedData().WasGrounded;
    }
    void OnEnter(CharacterController& c, CharacterData& d) override {
        d.KinematicVelocity = Vector3::zero;
        d.DynamicVelocity = Vector3::zero;
        c.SetPosition(d.TargetPosition);
        d.IsGrounded = false;
        Vector3 p = d.TargetPosition;
        // A rise h under gravity g takes sqrt(2h/g) to the top. The extra half tick makes up for
        // gravity being added in whole-tick steps, which would leave the top a little too low.
        float t = std::sqrt(-2 * (destination.y - p.y) / d.Gravity.y) + 0.5f * d.UpdateDeltaTime;
        // Gravity uses up the upward speed g*t after the time t, and the horizontal speed covers
        // the distance in that same time, so the top of the arc falls on the destination.
        d.DynamicVelocity = {(destination.x - p.x) / t, -d.Gravity.y * t, (destination.z - p.z) / t};
    }
    void OnExit(CharacterController&, CharacterData&) override { ++exits; }
    void SetDynamicVelocity(StageContext& s) override {
        // The pad adds gravity itself, because suppressing the rest of the stage also shuts out
        // the environment, which comes after it.
        s.data.DynamicVelocity += s.data.Gravity * s.data.DeltaTime;
        s.controller.ClearTransientProperties();
        s.SuppressProcessors();
    }
    void SetKinematicVelocity(StageContext& s) override {
        s.data.KinematicVelocity = Vector3::zero;
        s.SuppressProcessors();
    }
};

// Climbing: the whole input direction, vertical included, and nobody after it in that stage.
class ClimbEnvironment : public EnvironmentProcessor {
    ENGINE_COMPONENT(ClimbEnvironment)
public:
    void SetKinematicDirection(StageContext& s) override {
        s.data.KinematicDirection = s.data.InputDirection;
        s.SuppressProcessors();
    }
};

// Counts its calls in two stages and suppresses nothing, so a count shows whether a processor
// ahead of it closed that stage.
class Witness : public LocalProcessor {
    ENGINE_COMPONENT(Witness)
public:
    float priority = 0;
    int directionCalls = 0;
    int velocityCalls = 0;
    float GetPriority(CharacterController&) override { return priority; }
    void SetKinematicDirection(StageContext&) override { ++directionCalls; }
    void SetKinematicVelocity(StageContext&) override { ++velocityCalls; }
};

// Records physics trigger events, not processor calls. The trace must be set before the first
// event, since both callbacks use it unchecked.
class Gate : public Behaviour, public ITriggerReceiver {
    ENGINE_COMPONENT(Gate)
public:
    testkit::Trace* trace = nullptr;
    void OnTriggerEnter(Collider* other) override { trace->Add("Gate", "Enter:" + other->gameObject()->name()); }
    void OnTriggerExit(Collider* other) override { trace->Add("Gate", "Exit:" + other->gameObject()->name()); }
};

class Processors : public KccFixture {
protected:
    template <class T>
    T* Volume(const std::string& name, Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity) {
        auto* box = Box(name, center, size, rotation, true);
        return box->gameObject()->template AddComponent<T>();
    }
};

} // namespace

TEST_F(Processors, VolumeEntersStaysAndExitsAndPushes) {
    auto* push = Volume<Push>("Wind", {4, 1, 0}, {4, 2, 4}, Quaternion::Euler(0, 90, 0));
    push->force = {0, 0, -20}; // turned by the volume: towards -x
    push->trace = &trace;
    auto* c = Character({4, 0, 0});
    auto& d = c->FixedData();
    // Entry takes the first frame and Stay starts with the second, so three frames give one Enter
    // and two Stays.
    Frames(3);
    EXPECT_EQ(trace.Joined(), "Wind:Enter Wind:Stay Wind:Stay");
    EXPECT_TRUE(c->IsProcessorActive(push));
    EXPECT_LT(d.DynamicVelocity.x, -0.5f);
    EXPECT_LT(d.TargetPosition.x, 4.0f);
    trace.Clear();
    // The volume reaches from x = 2 to 6, so this is far outside. The frame that leaves notes Exit
    // alone, with no last Stay.
    c->SetPosition({20, 0, 0});
    Frame();
    EXPECT_EQ(trace.Joined(), "Wind:Exit");
    EXPECT_FALSE(c->IsProcessorActive(push));
    trace.Clear();
    Frames(2);
    EXPECT_EQ(trace.Joined(), "");

    // Disabling the volume's processor while inside ends it.
    c->SetPosition({4, 0, 0});
    Frame();
    trace.Clear();
    push->SetEnabled(false);
    Frame();
    EXPECT_EQ(trace.Joined(), "Wind:Exit");
}

TEST_F(Processors, TopPriorityPadTakesOverUntilLanded) {
    auto* pad = Volume<Pad>("Pad", {0, 0.5f, 0}, {2, 1, 2});
    pad->destination = {10, 3, 0};
    auto* c = Character({0, 0, 0});
    auto& d = c->FixedData();
    Frame();
    ASSERT_TRUE(c->IsProcessorActive(pad));
    auto order = c->ActiveProcessors();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], pad);
    EXPECT_EQ(order[1], c->environment());

    float peak = 0, xAtPeak = 0;
    int ticks = 0;
    // The limit ends the loop if the pad never lets go; the exit count checked below would then
    // still be 0.
    while (ticks < 200) {
        c->SetInputDirection({0, 0, 1}); // ignored: the pad owns the kinematic stage
        Frame();
        ++ticks;
        if (!c->IsProcessorActive(pad)) break;
        EXPECT_EQ(d.KinematicVelocity, Vector3::zero);
        if (d.TargetPosition.y > peak) {
            peak = d.TargetPosition.y;
            xAtPeak = d.TargetPosition.x;
        }
    }
    EXPECT_NEAR(peak, 3, 0.1f);
    EXPECT_NEAR(xAtPeak, 10, 0.4f);
    // The arc is symmetric: 10 units across to the top and 10 more on the way down to the starting
    // height.
    EXPECT_NEAR(d.TargetPosition.x, 20, 0.6f);
    EXPECT_NEAR(d.TargetPosition.z, 0, 0.05f); // one tick of walking after the pad let go
    EXPECT_TRUE(d.IsGrounded);
    EXPECT_EQ(pad->exits, 1);
    // Walking works again once the pad let go.
    c->SetInputDirection({0, 0, 1});
    Frames(10);
    EXPECT_GT(d.TargetPosition.z, 0.3f);
}

// The stand's top is at y = 2, inside the pad's volume from 2 to 3, but the destination at y = 1
// is lower, so CanStartProcessing refuses although the character is within reach.
TEST_F(Processors, PadBelowTheCharacterNeverStarts) {
    Box("Stand", {0, 1, 0}, {4, 2, 4});
    auto* pad = Volume<Pad>("Pad", {0, 2.5f, 0}, {2, 1, 2});
    pad->destination = {10, 1, 0};
    auto* c = Character({0, 2, 0});
    Frames(5);
    EXPECT_FALSE(c->IsProcessorActive(pad));
    EXPECT_NEAR(c->FixedData().TargetPosition.y, 2, 0.01f);
}

TEST_F(Processors, KinematicDirectionStageSuppressionByAClimbingEnvironment) {
    // Standard environment: an upward input does not lift the character.
    auto* plain = Character({0, 0, 0}, "Walker");
    plain->environment()->Gravity = {0, -0.001f, 0};
    for (int i = 0; i < 20; ++i) {
        plain->SetInputDirection({0, 1, 0});
        Frame();
    }
    EXPECT_NEAR(plain->FixedData().TargetPosition.y, 0, 0.01f);

    auto* go = GameObject::Create("Climber");
    go->transform()->SetPosition({5, 0, 0});
    auto* env = go->AddComponent<ClimbEnvironment>();
    // The pull is almost nothing, so over 20 frames the height depends on the input direction
    // alone.
    env->Gravity = {0, -0.001f, 0};
    auto* after = go->AddComponent<Witness>();
    // The two witnesses sit on either side of the environment: priority 1 is called before it and
    // -1 after it, so only the second feels the suppression.
    after->priority = -1;
    auto* before = go->AddComponent<Witness>();
    before->priority = 1;
    auto* c = go->AddComponent<CharacterController>();
    EXPECT_EQ(c->environment(), env);
    for (int i = 0; i < 20; ++i) {
        c->SetInputDirection({0, 1, 0});
        c->FixedData().IsGrounded = false; // climbing keeps the controller off the ground
        Frame();
    }
    EXPECT_GT(c->FixedData().TargetPosition.y, 0.5f);
    EXPECT_EQ(before->directionCalls, 20);
    EXPECT_EQ(after->directionCalls, 0);  // suppressed in the direction stage
    EXPECT_EQ(after->velocityCalls, 20);  // but not in the others
    // A component that is not a processor is refused with an exception.
    EXPECT_THROW(c->AddLocalProcessor(go->transform()), ArgumentException);
}

TEST_F(Processors, PhysicsTriggersSeeTheCharacter) {
    auto* gateBox = Box("GateBox", {0, 1, 3}, {4, 2, 1}, Quaternion::identity, true);
    auto* gate = gateBox->gameObject()->AddComponent<Gate>();
    gate->trace = &trace;
    auto* c = Character({0, 0, 0}, "Ape");
    Walk(c, {0, 0, 1}, 60);
    // The controller's collider sits on an object named Collider, so that name appears and not
    // Ape. Walking right through the gate gives one event of each kind.
    EXPECT_EQ(trace.Joined(), "Gate:Enter:Collider Gate:Exit:Collider");
}

TEST_F(Processors, CharactersBlockEachOther) {
    auto* a = Character({-2, 0, 0}, "A");
    auto* b = Character({2, 0, 0}, "B");
    for (int i = 0; i < 60; ++i) {
        a->SetInputDirection({1, 0, 0});
        b->SetInputDirection({-1, 0, 0});
        Frame();
    }
    float gap = b->FixedData().TargetPosition.x - a->FixedData().TargetPosition.x;
    // Each capsule has a radius of 0.35, so touching characters stand 0.7 apart. The bounds allow
    // a slight overlap and a small gap.
    EXPECT_GE(gap, 2 * 0.35f - 0.02f);
    EXPECT_LT(gap, 2 * 0.35f + 0.1f);
}
