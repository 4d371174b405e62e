/*
 * Drives small physics scenes frame by frame and checks which trigger and collision messages
 * arrive, in what order and at which step. A test places colliders through the fixture, puts a
 * Listener on the objects whose messages matter, steps the world and compares the joined trace
 * with a literal, so delivery order is part of the result. The trace has to be emptied between
 * measurements: Steps does it, and tests that call Frame directly do it themselves. Two table
 * tests build a World per case, so filters set for one case must not reach the next.
 */
#include "PhysicsFixture.h"

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMessages.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <fstream>
#include <functional>

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {

// Writes "who:Kind:other" for every message it gets.
class Listener : public Behaviour, public ITriggerReceiver, public ICollisionReceiver {
    ENGINE_COMPONENT(Listener)
public:
    // While this is null, messages leave no line, but onEnter still runs.
    testkit::Trace* trace = nullptr;
    // Filled by Enter alone, as copies, so a test can read contacts and velocities after the step
    // that produced them. Stay and Exit add nothing, so the size counts collisions begun.
    std::vector<Collision> collisions;
    // Runs inside the delivery of a trigger or collision Enter, which lets a test change the scene
    // while messages are still going out.
    std::function<void()> onEnter;

    void OnTriggerEnter(Collider* other) override { Add("TriggerEnter", other); }
    void OnTriggerStay(Collider* other) override { Add("TriggerStay", other); }
    void OnTriggerExit(Collider* other) override { Add("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Add("CollisionEnter", c.collider.Get());
    }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider.Get()); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider.Get()); }

private:
    // The trace line goes in before onEnter runs, so whatever onEnter causes is listed after the
    // Enter that caused it. The kind is searched for "Enter", so TriggerEnter and CollisionEnter
    // both fire the callback, while Stay and Exit do not.
    void Add(const char* kind, Collider* other) {
        if (trace) trace->Add(gameObject()->name(), std::string(kind) + ":" + (other ? other->name() : "null"));
        if (onEnter && std::string(kind).find("Enter") != std::string::npos) onEnter();
    }
};

class Messages : public PhysicsFixture {
protected:
    // Takes any component just to reach its object, so a transform will do where the object has no
    // collider. A second call on the same object adds another Listener and doubles that object's
    // lines.
    Listener* Listen(Component* c) {
        auto* l = c->gameObject()->AddComponent<Listener>();
        l->trace = &trace;
        return l;
    }
    // Steps until `done` or a limit, returning the trace of each step as one line.
    std::vector<std::string> Steps(int n, const std::function<void(int)>& before) {
        // Exactly n frames of 0.02 s run, with no early stop. Steps count from 1 but the result
        // from 0, so step 9 is lines[8].
        std::vector<std::string> lines;
        for (int i = 1; i <= n; ++i) {
            // Cleared ahead of `before`, so messages that `before` itself sets off count towards
            // the same step. An empty `before` is skipped, which is why a test may pass nullptr.
            trace.Clear();
            if (before) before(i);
            Frame(0.02f);
            lines.push_back(trace.Joined());
        }
        return lines;
    }
};

} // namespace

// The gate has no Rigidbody and the ball's is kinematic, a pairing that does give trigger
// messages. At step 8 the ball's front is at 3.2 + 0.5 = 3.7, still short of the gate, and at step
// 16 its back is at 6.4 - 0.5 = 5.9, still inside, so both changes fall well between two steps.
TEST_F(Messages, TriggerEnterStayExitAsABodyPassesThrough) {
    Box("Gate", {0, 0, 5}, {2, 2, 2}, 0, true);
    auto* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    auto* rb = Body(ball, true);
    Listen(GameObject::Find("Gate")->transform());
    Listen(ball);
    auto lines = Steps(18, [&](int i) { rb->MovePosition({0, 0, 0.4f * static_cast<float>(i)}); });
    // The ball's front reaches z = 4 at step 9 (z 3.6); its back leaves z = 6 at step 17 (z 6.8).
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(lines[i - 1], "") << i;
    EXPECT_EQ(lines[8], "Gate:TriggerEnter:Ball Ball:TriggerEnter:Gate");
    for (int i = 10; i <= 16; ++i) EXPECT_EQ(lines[i - 1], "Gate:TriggerStay:Ball Ball:TriggerStay:Gate") << i;
    EXPECT_EQ(lines[16], "Gate:TriggerExit:Ball Ball:TriggerExit:Gate");
    EXPECT_EQ(lines[17], "");
    // Eighteen moves of 0.4 end at 7.2: the trigger must not slow or stop the body on its way
    // through.
    ExpectNear(ball->transform()->position(), {0, 0, 7.2f}, 1e-5f);
}

// The collider sits on the child and the Rigidbody on its parent, so one touch is heard twice:
// first by the collider's object, then by the body's.
TEST_F(Messages, ReceiversOnTheBodyObjectAndDisabledBehavioursHearToo) {
    Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 0, -5});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* child = GameObject::Create("Probe");
    child->transform()->SetParent(root->transform(), false);
    child->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* onRoot = Listen(root->transform());
    // Disabling the behaviour must not silence it; Root's line is still expected below.
    onRoot->SetEnabled(false);
    Listen(child->transform());
    // At z = -5 the probe is far from the gate, so this frame settles the scene before the move
    // that is measured.
    Frame();
    trace.Clear();
    rb->MovePosition({0, 0, 0});
    Frame();
    EXPECT_EQ(trace.Joined(), "Probe:TriggerEnter:Gate Root:TriggerEnter:Gate");
}

// Objects answer "no receiver" from remembered lookups, so one added, a second one, and one
// removed while the pair keeps touching must each show at the next step.
TEST_F(Messages, ReceiversAddedOrRemovedMidTouchHearFromTheNextStep) {
    Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* ball = Sphere("Ball", {0, 0, -0.5f}, 0.5f);
    auto* rb = Body(ball, true);
    float z = -0.5f;
    // Five moves of 0.05 take z from -0.5 to -0.25 over the whole test, so the ball overlaps the
    // gate (z -1 to 1) throughout and it stays one and the same pair. The line is empty here
    // because nobody listens yet.
    auto lines = Steps(2, [&](int) { rb->MovePosition({0, 0, z += 0.05f}); });
    EXPECT_EQ(lines[1], "");
    // A late receiver hears Stay, not Enter, since the pair began before it was added.
    auto* first = Listen(ball);
    lines = Steps(1, [&](int) { rb->MovePosition({0, 0, z += 0.05f}); });
    EXPECT_EQ(lines[0], "Ball:TriggerStay:Gate");
    auto* second = Listen(ball);
    lines = Steps(1, [&](int) { rb->MovePosition({0, 0, z += 0.05f}); });
    EXPECT_EQ(lines[0], "Ball:TriggerStay:Gate Ball:TriggerStay:Gate");
    // DestroyImmediate takes the receivers away before the next step. Destroy would wait until the
    // end of the frame, and they could still hear one more Stay.
    Object::DestroyImmediate(first);
    Object::DestroyImmediate(second);
    lines = Steps(1, [&](int) { rb->MovePosition({0, 0, z += 0.05f}); });
    EXPECT_EQ(lines[0], "");
}

// Neither object has a Rigidbody, so nothing is sent although the rock lies at the gate's very
// centre.
TEST_F(Messages, StaticTriggersAndStaticCollidersDoNotMeet) {
    Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true);
    Listen(Sphere("Rock", {0, 0, 0}, 0.5f));
    Frames(3);
    EXPECT_EQ(trace.Joined(), "");
}

TEST_F(Messages, LeavingColliderEndsItsPairsAtOnce) {
    auto* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    Body(ball, true);
    Listen(gate);
    Listen(ball);
    Frame();
    EXPECT_EQ(trace.Joined(), "Gate:TriggerEnter:Ball Ball:TriggerEnter:Gate");
    trace.Clear();
    // The Exit comes from inside SetEnabled, with no frame in between. The gate's own Listener
    // gets no line, being on the side that left, and the frame that follows must not repeat the
    // Exit.
    gate->SetEnabled(false);
    EXPECT_EQ(trace.Joined(), "Ball:TriggerExit:Gate");
    trace.Clear();
    Frame();
    EXPECT_EQ(trace.Joined(), "");
    // Coming back starts a new pair, so Enter is sent again rather than Stay.
    gate->SetEnabled(true);
    Frame();
    EXPECT_EQ(trace.Joined(), "Gate:TriggerEnter:Ball Ball:TriggerEnter:Gate");
    trace.Clear();
    Object::Destroy(ball->gameObject());
    Frame(); // destroyed at the end of this frame: the gate hears of it then
    EXPECT_EQ(trace.Joined(), "Gate:TriggerStay:Ball Ball:TriggerStay:Gate Gate:TriggerExit:Ball");
}

// The ground's top is at y = 0 and the ball's lowest point at y = 1, so it falls 1 m before
// touching. That gives sqrt(2 * 9.81 * 1) = 4.43 m/s, checked with a tolerance of 0.25 because the
// motion advances in discrete steps.
TEST_F(Messages, FallingBallCollidesWithContactsAndRelativeVelocity) {
    auto* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* ball = Sphere("Ball", {0, 1.5f, 0}, 0.5f);
    auto* rb = Body(ball);
    auto* ballEar = Listen(ball);
    auto* groundEar = Listen(ground);
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        trace.Clear();
        Frame();
        lines.push_back(trace.Joined());
    }
    // Stays -1 if nothing was heard, and the ASSERT then ends the test before `lines` is indexed
    // with it. A touch within the first six frames fails too, as it would come too early for the
    // fall.
    int enter = -1;
    for (int i = 0; i < 40 && enter < 0; ++i)
        if (!lines[i].empty()) enter = i;
    ASSERT_GT(enter, 5);
    EXPECT_EQ(lines[enter], "Ground:CollisionEnter:Ball Ball:CollisionEnter:Ground");
    EXPECT_EQ(lines[enter + 1], "Ground:CollisionStay:Ball Ball:CollisionStay:Ground");
    ASSERT_EQ(ballEar->collisions.size(), 1u);
    // Refers into ballEar's vector, which a further Enter could reallocate. The teleport below
    // brings just an Exit, so the reference still holds for the last check.
    const Collision& hit = ballEar->collisions[0];
    EXPECT_EQ(hit.collider.Get(), ground);
    // The ground has no Rigidbody, so null is the expected answer. Seen from the ground, the same
    // field names the ball's body.
    EXPECT_EQ(hit.rigidbody.Get(), nullptr);
    EXPECT_EQ(hit.gameObject(), ground->gameObject());
    ASSERT_GE(hit.contactCount(), 1);
    const ContactPoint& cp = hit.GetContact(0);
    // The normal points towards the receiver of the message: up for the ball, down for the ground.
    // The relative velocity changes sign between the two in the same way.
    ExpectNear(cp.normal, {0, 1, 0}, 1e-3f);
    EXPECT_LE(cp.separation, 0.01f);
    EXPECT_EQ(cp.thisCollider.Get(), ball);
    // The contact point lies on the ball: point + normal * (radius - separation) is its centre.
    ExpectNear(cp.point + cp.normal * (0.5f - cp.separation), rb->position(), 0.02f);
    // Fallen 1 m: about 4.4 m/s, upwards as seen from the ball.
    EXPECT_NEAR(hit.relativeVelocity.y, 4.43f, 0.25f);
    EXPECT_GT(hit.impulse.y, 0);
    ASSERT_EQ(groundEar->collisions.size(), 1u);
    ExpectNear(groundEar->collisions[0].GetContact(0).normal, {0, -1, 0}, 1e-3f);
    EXPECT_NEAR(groundEar->collisions[0].relativeVelocity.y, -4.43f, 0.25f);
    EXPECT_EQ(groundEar->collisions[0].rigidbody.Get(), rb);
    EXPECT_NEAR(rb->position().y, 0.5f, 0.02f);

    trace.Clear();
    // Placing the ball at y = 10 ends the contact, so the next step sends Exit and no Stay.
    rb->SetPosition({0, 10, 0});
    Frame();
    EXPECT_EQ(trace.Joined(), "Ground:CollisionExit:Ball Ball:CollisionExit:Ground");
    // Valid indexes run from 0 to contactCount - 1, so this is the first one out of range.
    EXPECT_THROW(hit.GetContact(hit.contactCount()), IndexOutOfRangeException);
}

// The block reaches down to y = -0.25, a quarter of a unit into the ground, so the silence comes
// from the pairing of body types and not from a gap.
TEST_F(Messages, KinematicAgainstStaticMakesNoCollision) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* block = Box("Block", {0, 0.25f, 0}, {1, 1, 1});
    Body(block, true);
    Listen(block);
    Frames(3);
    EXPECT_EQ(trace.Joined(), "");
}

TEST_F(Messages, CollisionFiltersLetTheBallFallThrough) {
    struct Case {
        const char* label;
        std::function<void(Collider* ball, Collider* ground, Rigidbody* rb)> setup;
        bool fallsThrough;
    };
    const Case cases[] = {
        {"nothing filtered", [](Collider*, Collider*, Rigidbody*) {}, false},
        {"layers ignore each other", [](Collider*, Collider*, Rigidbody*) { Physics::IgnoreLayerCollision(8, 9); }, true},
        {"other layer pair ignored", [](Collider*, Collider*, Rigidbody*) { Physics::IgnoreLayerCollision(8, 10); }, false},
        {"pair ignored", [](Collider* b, Collider* g, Rigidbody*) { Physics::IgnoreCollision(b, g); }, true},
        {"pair ignored then restored",
         [](Collider* b, Collider* g, Rigidbody*) {
             // The two calls name the pair in opposite order, so the restore takes effect only if
             // the order does not matter.
             Physics::IgnoreCollision(b, g);
             Physics::IgnoreCollision(g, b, false);
         },
         false},
        {"ball excludes the ground's layer", [](Collider* b, Collider*, Rigidbody*) { b->SetExcludeLayers(1 << 9); }, true},
        {"ground excludes the ball's layer", [](Collider*, Collider* g, Rigidbody*) { g->SetExcludeLayers(1 << 8); }, true},
        {"body detects no collisions", [](Collider*, Collider*, Rigidbody* rb) { rb->SetDetectCollisions(false); }, true},
        {"ground is a trigger", [](Collider*, Collider* g, Rigidbody*) { g->SetIsTrigger(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second case ignores layers 8 and 9 while the third must still land, so a layer
        // setting that outlived its world would make the third fail.
        World w(c.label);
        World::Scope s(w);
        PhysicsWorld::Get(w);
        auto* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 9);
        auto* ball = Sphere("Ball", {0, 1, 0}, 0.5f, 8);
        auto* rb = Body(ball);
        c.setup(ball, ground, rb);
        // Fifty steps of 0.02 s make one second. Unhindered, the ball drops about 4.9 m, from y =
        // 1 to near -3.9 and so well below -1; held by the ground, its centre rests at the radius,
        // 0.5.
        w.StepFrames(50, 0.02f);
        if (c.fallsThrough) EXPECT_LT(rb->position().y, -1.0f);
        else EXPECT_NEAR(rb->position().y, 0.5f, 0.02f);
        // True for the label "pair ignored" alone: "pair ignored then restored" passes the prefix
        // test but not the equality. Filters by layer, body or trigger must not be reported as an
        // ignored pair.
        EXPECT_EQ(Physics::GetIgnoreCollision(ball, ground), std::string(c.label).rfind("pair ignored", 0) == 0 &&
                                                                 std::string(c.label) == "pair ignored");
        w.Shutdown();
    }
}

TEST_F(Messages, ReceiverThatDisablesAColliderDuringDeliveryIsSafe) {
    auto* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* other = Box("Other", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    Body(ball, true);
    auto* ear = Listen(ball);
    // The lambda captures both pointers by reference, which works because the frames run before
    // this function returns. `other` is switched off first, while its own Enter has yet to go out.
    ear->onEnter = [&] { other->SetEnabled(false); gate->SetEnabled(false); };
    Frame();
    // The first enter disables both triggers: the announced pair ends with an Exit, the other
    // one was never announced and stays silent.
    EXPECT_EQ(trace.Joined(), "Ball:TriggerEnter:Gate Ball:TriggerExit:Gate");
    trace.Clear();
    Frames(2);
    EXPECT_EQ(trace.Joined(), "");
}

TEST_F(Messages, TheProjectsCollisionMatrixFiltersContactsAndTriggers) {
    testkit::TempFolder content;
    // An ofstream creates no folders, so this has to come first. The streams below are temporaries
    // that close at the end of their statements, so both files are complete before the content
    // root points at them.
    std::filesystem::create_directories(content.path() / "settings");
    std::ofstream(content / "manifest.json") << R"({"scenes": [], "tagsAndLayers": "settings/TagsAndLayers.json"})";
    std::ofstream(content / "settings/TagsAndLayers.json") << R"({"type": "tagsAndLayers",
        "layers": [{"layer": 8, "name": "Player"}, {"layer": 12, "name": "PlayerRadius"}, {"layer": 14, "name": "Occlusion"}],
        "ignoredCollisions": [["Player", "Occlusion"], ["PlayerRadius", "PlayerRadius"]]})";
    // Set before any of the case worlds exists: they are expected to have the matrix without a
    // call to IgnoreLayerCollision.
    testkit::ScopedContentRoot root(content.path().string());
    struct Case {
        const char* what;
        int ball, other;
        bool trigger;
        const char* heard; // what the ball hears on its first touch
    };
    const Case cases[] = {
        {"ignored pair, contact", 8, 14, false, ""},
        {"ignored pair, trigger", 8, 14, true, ""},
        {"ignored pair, the other way round", 14, 8, true, ""},
        {"a layer ignoring itself", 12, 12, true, ""},
        {"a pair the matrix keeps", 8, 12, true, "Ball:TriggerEnter:Other"},
        {"a contact the matrix keeps", 12, 14, false, "Ball:CollisionEnter:Other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w(c.what);
        World::Scope s(w);
        PhysicsWorld::Get(w);
        // An empty `heard` doubles as "this pair is ignored", so the matrix is checked by a direct
        // question as well as by the messages.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.ball, c.other), std::string(c.heard).empty());
        Box("Other", {0, -0.5f, 0}, {20, 1, 20}, c.other, c.trigger);
        auto* ball = Sphere("Ball", {0, 0.6f, 0}, 0.5f, c.ball);
        Body(ball);
        // Listen would write to the fixture's trace; this Listener needs one that starts empty
        // with the case.
        auto* ear = ball->gameObject()->AddComponent<Listener>();
        testkit::Trace heard;
        ear->trace = &heard;
        // Falls 0.1 into the box within a few steps; 25 steps leave a generous margin.
        for (int i = 0; i < 25 && heard.lines.empty(); ++i) w.Step(0.02f);
        // The loop stops once something is heard, so the front line is the first message. The
        // empty case is split off because front() on an empty vector is undefined.
        EXPECT_EQ(heard.lines.empty() ? std::string() : heard.lines.front(), c.heard);
        // Runs while `heard` is still alive, since the Listener keeps its address.
        w.Shutdown();
    }
}

// In one step a pair ends, another begins and a third lasts, beside a collision that begins:
// exits, enters and stays go out in that order, triggers before collisions.
TEST_F(Messages, PairsEndingAndBeginningInOneStepBesideLastingOnesKeepTheirOrder) {
    Listen(Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true));
    struct Probe {
        const char* name;
        Vector3 first, second;
        Rigidbody* rb = nullptr;
    };
    // The gate spans -1 to 1 on each axis. Stay is inside at both positions, In comes from z = -5
    // to -0.5, and Out goes from the centre to z = 5. Pusher's front moves from x = 8.25 to 9.85,
    // past the crate's face at 9.5.
    Probe probes[] = {{"Stay", {0, 0, 0.5f}, {0, 0, 0.6f}}, {"In", {0, 0, -5}, {0, 0, -0.5f}}, {"Out", {0, 0, 0}, {0, 0, 5}},
                      {"Pusher", {8, 0, 0}, {9.6f, 0, 0}}};
    for (auto& p : probes) {
        auto* c = Sphere(p.name, p.first, 0.25f);
        p.rb = Body(c, true);
        Listen(c);
    }
    auto* crate = Box("Crate", {10, 0, 0}, {1, 1, 1});
    // The crate's body is not kinematic, so the kinematic Pusher can collide with it. Without
    // gravity it stays at its place until pushed.
    Body(crate)->SetUseGravity(false);
    Listen(crate);
    Frame();
    EXPECT_EQ(trace.Joined(), "Gate:TriggerEnter:Stay Stay:TriggerEnter:Gate Gate:TriggerEnter:Out Out:TriggerEnter:Gate");
    trace.Clear();
    for (auto& p : probes) p.rb->MovePosition(p.second);
    Frame();
    EXPECT_EQ(trace.Joined(), "Gate:TriggerExit:Out Out:TriggerExit:Gate "
                              "Gate:TriggerEnter:In In:TriggerEnter:Gate "
                              "Gate:TriggerStay:Stay Stay:TriggerStay:Gate "
                              "Pusher:CollisionEnter:Crate Crate:CollisionEnter:Pusher");
    trace.Clear();
    Frame();
    // Position 0 means the trace must begin with these Stays; what Pusher and Crate send
    // afterwards is left open, because the crate has been pushed. In has now joined the lasting
    // pairs, behind Stay.
    EXPECT_EQ(trace.Joined().find("Gate:TriggerStay:Stay Stay:TriggerStay:Gate Gate:TriggerStay:In In:TriggerStay:Gate"), 0u)
        << trace.Joined();
}

// A kinematic probe slides along z through a static trigger, 0.2 a step from z = -3.95: the
// steps it first and last overlaps follow from the shapes, away from any rounding of edges.
TEST_F(Messages, TriggerOverlapFollowsTheShapesOfEachPair) {
    struct Case {
        const char* what;
        std::function<Collider*()> probe;
        std::function<Collider*()> gate;
        int enter, exit; // steps of the Enter and the Exit
    };
    auto tilted = [](Collider* c) {
        c->transform()->SetEulerAngles({0, 45, 0});
        return c;
    };
    // After step i the probe's centre is at -3.95 + 0.2 * i. For the first case contact needs |z|
    // <= 1.5: it is reached after 12.25 steps and lost after 27.25, hence 13 and 28. The capsule
    // has a radius of 0.3, so |z| <= 1.3 gives 13.25 and 26.25, hence 14 and 27.
    const Case cases[] = {
        // The sphere's front reaches the face at z = -1.5, its back leaves z = 1.5.
        {"sphere, box", [&] { return Sphere("Probe", {0, 0, -3.95f}, 0.5f); }, [&] { return Box("Gate", {}, {2, 2, 2}, 0, true); }, 13, 28},
        // Off to the side the sphere meets the box's edge: |dz| <= 0.4 at x = 1.3.
        {"sphere by an edge", [&] { return Sphere("Probe", {1.3f, 0, -3.95f}, 0.5f); }, [&] { return Box("Gate", {}, {2, 2, 2}, 0, true); }, 13, 27},
        {"capsule, box", [&] { return Capsule("Probe", {0, 0, -3.95f}, 0.3f, 1.6f); }, [&] { return Box("Gate", {}, {2, 2, 2}, 0, true); }, 14, 27},
        // A cube turned 45 degrees reaches 0.3 * sqrt 2 ahead of its centre.
        {"turned box, box", [&] { return tilted(Box("Probe", {0, 0, -3.95f}, {0.6f, 0.6f, 0.6f})); },
         [&] { return Box("Gate", {}, {2, 2, 2}, 0, true); }, 13, 27},
        {"box, turned box", [&] { return Box("Probe", {0, 0, -3.95f}, {0.6f, 0.6f, 0.6f}); },
         [&] { return tilted(Box("Gate", {}, {2, 2, 2}, 0, true)); }, 12, 29},
        // Centres 0.6 apart across: |z| <= sqrt(1.5^2 - 0.36).
        {"sphere, sphere", [&] { return Sphere("Probe", {0.6f, 0, -3.95f}, 0.5f); }, [&] { return Sphere("Gate", {}, 1.0f, 0, true); }, 13, 27},
        {"box, sphere", [&] { return Box("Probe", {0, 0, -3.95f}, {0.6f, 0.6f, 0.6f}); }, [&] { return Sphere("Gate", {}, 1.0f, 0, true); }, 14, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collider* gate = c.gate();
        Collider* probe = c.probe();
        auto* rb = Body(probe, true);
        Listen(probe);
        Vector3 at = probe->transform()->position();
        // `at` lives outside the lambda and adds up the moves, so a target does not depend on
        // where the body has got to.
        auto lines = Steps(30, [&](int) { rb->MovePosition(at += Vector3(0, 0, 0.2f)); });
        for (int i = 1; i <= 30; ++i) {
            // The Enter and Exit steps are tested first, so Stay covers the steps strictly between
            // them: 14 to 27 for the first case.
            const char* want = i == c.enter ? "Probe:TriggerEnter:Gate"
                               : i == c.exit ? "Probe:TriggerExit:Gate"
                               : i > c.enter && i < c.exit ? "Probe:TriggerStay:Gate"
                                                           : "";
            EXPECT_EQ(lines[i - 1], want) << "step " << i;
        }
        // Both objects go and a frame passes, so the next case, which uses the same place and
        // names, meets no leftovers.
        Object::DestroyImmediate(gate->gameObject());
        Object::DestroyImmediate(probe->gameObject());
        Frame();
    }
}

// A body's colliders pair with a trigger one by one: only the part inside hears, and the
// pair of a body asleep in a trigger lasts (no Stay, no Exit) until it wakes.
TEST_F(Messages, TriggerPairsGoByTheBodysPartsAndOutlastItsSleep) {
    Box("Gate", {0, 0, 0}, {2, 2, 2}, 0, true);
    auto* root = GameObject::Create("Root");
    root->transform()->SetPosition({0, 0, -3});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // The gate reaches x = 1. Near spans -0.8 to -0.2 and is inside once the body arrives; Far
    // starts at 1.7 and stays outside, so it must send nothing though it shares the body.
    for (auto [name, x] : {std::pair{"Near", -0.5f}, std::pair{"Far", 2.0f}}) {
        auto* part = Sphere(name, {}, 0.3f);
        part->transform()->SetParent(root->transform(), false);
        part->transform()->SetLocalPosition({x, 0, 0});
        Listen(part);
    }
    Frame();
    EXPECT_EQ(trace.Joined(), "");
    rb->MovePosition({0, 0, 0});
    auto lines = Steps(2, nullptr);
    EXPECT_EQ(lines[0], "Near:TriggerEnter:Gate");
    EXPECT_EQ(lines[1], "Near:TriggerStay:Gate");
    rb->Sleep();
    lines = Steps(3, nullptr);
    for (auto& line : lines) EXPECT_EQ(line, "");
    // Stay rather than Enter shows that the pair was kept through the sleep.
    rb->WakeUp();
    lines = Steps(1, nullptr);
    EXPECT_EQ(lines[0], "Near:TriggerStay:Gate");
}
