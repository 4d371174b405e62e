// The step pushes a transform into the simulation only when it or an ancestor was set since
// the last sync; every way a world pose changes must still reach queries and contacts.
#include "PhysicsFixture.h"

#include "engine/physics/PhysicsMessages.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {

class TriggerLog : public Behaviour, public ITriggerReceiver {
    ENGINE_COMPONENT(TriggerLog)
public:
    testkit::Trace* trace = nullptr;
    void OnTriggerEnter(Collider* other) override { trace->Add(gameObject()->name(), "Enter:" + other->name()); }
    void OnTriggerExit(Collider* other) override { trace->Add(gameObject()->name(), "Exit:" + other->name()); }
};

class Sync : public PhysicsFixture {
public:
    using PhysicsFixture::Frame;
    Transform* Node(const std::string& name, Transform* parent, Vector3 localPosition) {
        auto* t = GameObject::Create(name)->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition(localPosition);
        return t;
    }
    // The collider a ray straight down onto (x, z) hits first, or "".
    std::string Below(float x, float z) {
        RaycastHit hit;
        if (!Physics::Raycast({x, 50, z}, {0, -1, 0}, hit, 100)) return "";
        return hit.collider ? hit.collider->name() : "?";
    }
    void ListenTo(Component* c) { c->gameObject()->AddComponent<TriggerLog>()->trace = &trace; }
};

// A static box two levels down: Grand / Parent / Target at local (0, 0, 10), 2 wide.
struct StaticCase {
    const char* label;
    std::function<void(Sync&, Transform* grand, Transform* parent, Transform* target, Transform* other)> change;
    Vector3 now;       // a point on top of the box after the change
    Vector3 notThere;  // a point it no longer covers
};

} // namespace

TEST_F(Sync, StaticColliderFollowsEveryChangeUpItsHierarchy) {
    const StaticCase cases[] = {
        {"grandparent moved", [](Sync&, Transform* g, Transform*, Transform*, Transform*) { g->SetPosition({5, 0, 0}); },
         {5, 0, 10}, {0, 0, 10}},
        {"parent turned", // left-handed: +z turns to +x
         [](Sync&, Transform*, Transform* p, Transform*, Transform*) { p->SetRotation(Quaternion::Euler(0, 90, 0)); },
         {10, 0, 0}, {0, 0, 10}},
        {"parent scaled", [](Sync&, Transform*, Transform* p, Transform*, Transform*) { p->SetLocalScale({2, 2, 2}); },
         {0, 0, 21.5f}, {0, 0, 10}},
        {"re-parented under another", [](Sync&, Transform*, Transform*, Transform* t, Transform* o) { t->SetParent(o, false); },
         {20, 0, 10}, {0, 0, 10}},
        {"grandparent re-parented under another",
         [](Sync&, Transform* g, Transform*, Transform*, Transform* o) { g->SetParent(o, false); }, {20, 0, 10}, {0, 0, 10}},
        {"set away and back in one frame",
         [](Sync&, Transform*, Transform*, Transform* t, Transform*) {
             t->SetLocalPosition({0, 0, 30});
             t->SetLocalPosition({0, 0, 10});
         },
         {0, 0, 10}, {0, 0, 30}},
        {"set away for a frame, then back",
         [](Sync& s, Transform*, Transform*, Transform* t, Transform*) {
             t->SetLocalPosition({0, 0, 30});
             s.Frame();
             EXPECT_EQ(s.Below(0, 30), "Target");
             EXPECT_EQ(s.Below(0, 10), "");
             t->SetLocalPosition({0, 0, 10});
         },
         {0, 0, 10}, {0, 0, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* grand = Node("Grand", nullptr, {0, 0, 0});
        auto* parent = Node("Parent", grand, {0, 0, 0});
        auto* other = Node("Other", nullptr, {20, 0, 0});
        auto* target = Box("Target", {0, 0, 0}, {2, 2, 2});
        target->transform()->SetParent(parent, false);
        target->transform()->SetLocalPosition({0, 0, 10});
        Frame();
        ASSERT_EQ(Below(0, 10), "Target");
        c.change(*this, grand, parent, target->transform(), other);
        Frame();
        EXPECT_EQ(Below(c.now.x, c.now.z), "Target");
        EXPECT_EQ(Below(c.notThere.x, c.notThere.z), "");
        Object::DestroyImmediate(target->gameObject());
        Object::DestroyImmediate(grand->gameObject());
        Object::DestroyImmediate(other->gameObject());
    }
}

// A static trigger gate at z = 10; a probe on a kinematic body starts at z = 0 and is brought
// into the gate in different ways. The step must see the new pose and report the pair.
struct ContactCase {
    const char* label;
    bool probeIsTrigger;
    Vector3 probeLocal; // on the carrier
    std::function<void(Transform* rig, Transform* carrier, Transform* probe, Transform* dock)> move;
};

TEST_F(Sync, BodiesAndTheirCollidersMovedThroughTheHierarchyMeetTheGate) {
    const ContactCase cases[] = {
        {"rig above the body moved", true, {}, [](Transform* rig, Transform*, Transform*, Transform*) { rig->SetPosition({0, 0, 10}); }},
        {"kinematic body set by code", true, {}, [](Transform*, Transform* carrier, Transform*, Transform*) {
             carrier->SetPosition({0, 0, 10});
         }},
        {"trigger child moved within its body", true, {}, [](Transform*, Transform*, Transform* probe, Transform*) {
             probe->SetLocalPosition({0, 0, 10});
         }},
        {"solid child moved within its body", false, {}, [](Transform*, Transform*, Transform* probe, Transform*) {
             probe->SetLocalPosition({0, 0, 10});
         }},
        {"child re-parented onto a body at the gate", true, {}, [](Transform*, Transform*, Transform* probe, Transform* dock) {
             probe->SetParent(dock, false);
         }},
        {"rig turned", false, {10, 0, 0}, [](Transform* rig, Transform*, Transform*, Transform*) {
             rig->SetRotation(Quaternion::Euler(0, -90, 0)); // left-handed: the probe's +x offset turns to +z
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* gate = Box("Gate", {0, 0, 10}, {2, 2, 2}, 0, true);
        ListenTo(gate);
        auto* rig = Node("Rig", nullptr, {0, 0, 0});
        auto* carrier = Node("Carrier", rig, {0, 0, 0});
        carrier->gameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* dock = Node("Dock", nullptr, {0, 0, 10});
        dock->gameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* probe = Sphere("Probe", {0, 0, 0}, 0.25f, 0, c.probeIsTrigger);
        probe->transform()->SetParent(carrier, false);
        probe->transform()->SetLocalPosition(c.probeLocal);
        Frames(2);
        EXPECT_EQ(trace.Joined(), "");
        trace.Clear();
        c.move(rig, carrier, probe->transform(), dock);
        Frame();
        EXPECT_EQ(trace.Joined(), "Gate:Enter:Probe");
        trace.Clear();
        Object::DestroyImmediate(rig->gameObject());
        Object::DestroyImmediate(dock->gameObject());
        Object::DestroyImmediate(gate->gameObject());
        trace.Clear();
    }
}

// Setting a transform to the pose it already has is not a move: a resting body is not woken.
TEST_F(Sync, RewritingTheSamePoseLeavesARestingBodyAsleepWhileAMoveWakesIt) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* ball = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto* rb = Body(ball);
    for (int i = 0; i < 500 && !rb->IsSleeping(); ++i) Frame();
    ASSERT_TRUE(rb->IsSleeping());
    Transform* t = ball->transform();
    t->SetPositionAndRotation(t->position(), t->rotation());
    Frames(2);
    EXPECT_TRUE(rb->IsSleeping());
    t->SetPosition(t->position() + Vector3{0, 1, 0});
    Frame();
    EXPECT_FALSE(rb->IsSleeping());
}

// A collider moved while disabled, or added in the middle of a frame, is found where it is.
TEST_F(Sync, CollidersMovedWhileDisabledOrAddedMidFrameAreWhereTheirTransformSays) {
    auto* grand = Node("Grand", nullptr, {0, 0, 0});
    auto* box = Box("Lid", {0, 0, 0}, {2, 2, 2});
    box->transform()->SetParent(grand, false);
    Frame();
    box->SetEnabled(false);
    Frame();
    grand->SetPosition({0, 0, 7});
    Frame();
    EXPECT_EQ(Below(0, 7), "");
    box->SetEnabled(true);
    Frame();
    EXPECT_EQ(Below(0, 7), "Lid");
    EXPECT_EQ(Below(0, 0), "");

    auto* late = GameObject::Create("Late");
    late->transform()->SetParent(grand, false);
    late->transform()->SetLocalPosition({4, 0, 0});
    late->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    grand->SetPosition({0, 0, -7}); // after it joined, before the next step
    Frame();
    EXPECT_EQ(Below(4, -7), "Late");
    EXPECT_EQ(Below(4, 7), "");
}

// Colliders come and go in any order; the ones left are still followed, through a move of
// their own or of a parent, and through a change of layer alone.
TEST_F(Sync, CollidersLeftAfterOthersWentFollowTheirMovesAndLayers) {
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 8; ++i) boxes.push_back(Box("Box" + std::to_string(i), {4.0f * static_cast<float>(i), 0, 0}, {2, 2, 2}));
    auto* holder = Node("Holder", nullptr, {0, 0, 0});
    boxes[7]->transform()->SetParent(holder, true);
    Frame();
    for (int i : {0, 2, 3}) Object::DestroyImmediate(boxes[static_cast<size_t>(i)]->gameObject());
    Frame();
    boxes[1]->transform()->SetPosition({4, 0, 10});
    boxes[6]->transform()->SetPosition({24, 0, 10});
    holder->SetPosition({0, 0, 10}); // box 7 goes along
    boxes[5]->gameObject()->layer = 3; // not moved
    Frame();
    for (int i : {1, 6, 7}) {
        EXPECT_EQ(Below(4.0f * static_cast<float>(i), 10), "Box" + std::to_string(i));
        EXPECT_EQ(Below(4.0f * static_cast<float>(i), 0), "");
    }
    EXPECT_EQ(Below(16, 0), "Box4");
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({20, 50, 0}, {0, -1, 0}, hit, 100, ~(1 << 3)));
    EXPECT_TRUE(Physics::Raycast({20, 50, 0}, {0, -1, 0}, hit, 100, 1 << 3));
}
