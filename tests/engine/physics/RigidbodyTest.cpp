/*
 * Checks rigid bodies from the outside: scenes are built from spheres, boxes and bare objects, a
 * setting or push is applied, time advances in fixed steps of 0.02 s through Frame and Frames, and
 * velocity, pose, sleep state or attachment is read back. Pushes and kinematic targets are given
 * before the step that consumes them, so the order of setter, step and expectation matters.
 * Gravity is set through static calls on Physics, and tests that need exact velocities turn it off
 * first.
 */
#include "PhysicsFixture.h"
#include "engine/core/TypeName.h"

#include <cmath>

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {
class Bodies : public PhysicsFixture {};
} // namespace

TEST_F(Bodies, FallsUnderGravityAndWritesItsPoseBack) {
    auto* ball = Sphere("Ball", {0, 100, 0}, 0.5f);
    auto* rb = Body(ball);
    Frames(50); // 1 s of fixed steps
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
    // The tolerance covers stepwise integration: the exact fall is 4.905, while updating velocity
    // before position gives 9.81 * 0.0004 * (1 + ... + 50) = 5.003, about 0.1 further.
    EXPECT_NEAR(ball->transform()->position().y, 100 - 0.5f * 9.81f, 0.15f);
    EXPECT_EQ(rb->position(), ball->transform()->position());

    Physics::SetGravity({0, 0, 0});
    Vector3 v = rb->velocity();
    Frames(10);
    // With gravity gone the speed must hold, which also shows that a new body has no noticeable
    // linear drag.
    ExpectNear(rb->velocity(), v, 1e-4f);
}

TEST_F(Bodies, KinematicGravityFreeAndFrozenBodiesStay) {
    auto* a = Body(Sphere("Kinematic", {0, 10, 0}, 0.5f), true);
    auto* b = Body(Sphere("Floating", {5, 10, 0}, 0.5f));
    b->SetUseGravity(false);
    auto* c = Body(Sphere("Frozen", {10, 10, 0}, 0.5f));
    c->SetConstraints(RigidbodyConstraints::FreezePositionY);
    Frames(25);
    EXPECT_EQ(a->position().y, 10.0f);
    EXPECT_EQ(b->position().y, 10.0f);
    // The frozen axis gets a tolerance, while the kinematic and gravity-free bodies must keep
    // their height exactly.
    EXPECT_NEAR(c->position().y, 10.0f, 1e-5f);
    b->SetUseGravity(true);
    a->SetIsKinematic(false);
    Frames(25);
    // Half a second of free fall covers about 1.23, so both bodies end near 8.77 once they are
    // released after standing still.
    EXPECT_LT(a->position().y, 9.0f);
    EXPECT_LT(b->position().y, 9.0f);
}

TEST_F(Bodies, ForceModesChangeVelocityByTheirRule) {
    struct Case {
        ForceMode mode;
        float expected; // x velocity after one 0.02 s step, mass 2, push 10
    };
    // Force and Impulse divide by the mass, and Force and Acceleration scale with the step: 0.1,
    // 0.2, 5 and 10 in this order.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    Physics::SetGravity({0, 0, 0});
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        auto* rb = Body(Sphere("Ball", {x, 0, 0}, 0.1f));
        // Balls from earlier rounds stay in the scene, so each new one starts 10 further along to
        // avoid touching them.
        x += 10;
        rb->SetMass(2);
        rb->AddForce({10, 0, 0}, c.mode);
        Frame();
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        Frame(); // continuous modes last one step only
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
    }
    EXPECT_THROW(Body(Sphere("Bad", {0, 50, 0}, 1))->SetMass(0), ArgumentOutOfRangeException);
}

TEST_F(Bodies, InstantPushesBeforeTheBodyJoinsItsWorldApplyAsItJoins) {
    // A parent's OnEnable runs before its children's bodies are in the world: a blast
    // thrown then must still move them.
    Physics::SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float expected; // x velocity, mass 2, push 10
    };
    // Force expects 0 because a continuous push given before joining is dropped, not saved for the
    // first step.
    const Case cases[] = {{ForceMode::Impulse, 5.0f}, {ForceMode::VelocityChange, 10.0f}, {ForceMode::Force, 0.0f}};
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        auto* ball = Sphere("Ball", {x, 0, 0}, 0.5f);
        x += 10;
        // Deactivating before the Rigidbody is added keeps the body out of the world until
        // SetActive(true), so the pushes below arrive early.
        ball->gameObject()->SetActive(false);
        auto* rb = Body(ball);
        rb->SetMass(2);
        rb->AddForce({10, 0, 0}, c.mode);
        rb->AddTorque({0, 0.1f, 0}, c.mode);
        ball->gameObject()->SetActive(true);
        Frame();
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        // Only the presence of spin is compared, since its size also depends on the inertia for
        // Impulse. The Force case must show none.
        EXPECT_EQ(rb->angularVelocity().y > 0, c.expected > 0);
        Frame(); // applied once
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
    }
}

TEST_F(Bodies, TorqueDragAndTheSpinLimit) {
    Physics::SetGravity({0, 0, 0});
    auto* rb = Body(Box("Wheel", {0, 0, 0}, {1, 1, 0.2f}));
    // Angular drag would eat into the spin and miss the expected 3.
    rb->SetAngularDrag(0);
    rb->AddTorque({0, 0, 3}, ForceMode::VelocityChange);
    Frame();
    EXPECT_NEAR(rb->angularVelocity().z, 3, 1e-3f);
    rb->AddTorque({0, 0, 30}, ForceMode::VelocityChange);
    Frame();
    // 3 + 30 would be 33, but spin is capped at 7 rad/s.
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 7, 1e-3f);
    rb->SetAngularVelocity({0, 0, 0});
    rb->SetVelocity({10, 0, 0});
    rb->SetDrag(1);
    Frame();
    // Drag divides by 1 + drag * step, giving 9.804. Multiplying by 1 - 0.02 would give 9.8 and
    // fall outside the tolerance.
    EXPECT_NEAR(rb->velocity().x, 10 / (1 + 0.02f), 1e-3f);
}

TEST_F(Bodies, KinematicMovesHappenInTheStepAndPushDynamicBodies) {
    auto* platform = Box("Platform", {0, 0, 0}, {4, 0.5f, 4});
    auto* lift = Body(platform, true);
    // The platform's top is at 0.25 and the crate's half height is 0.5, so it starts 0.01 above
    // its resting height of 0.75.
    auto* crate = Box("Crate", {0, 0.76f, 0}, {1, 1, 1});
    auto* rb = Body(crate);
    Frames(10);
    float rest = rb->position().y;
    EXPECT_NEAR(rest, 0.75f, 0.02f);
    for (int i = 1; i <= 25; ++i) {
        lift->MovePosition({0, 0.04f * static_cast<float>(i), 0});
        // MovePosition only sets a target: before the step the transform still shows the previous
        // one, 0.04 lower.
        EXPECT_NEAR(platform->transform()->position().y, 0.04f * static_cast<float>(i - 1), 1e-5f);
        Frame();
    }
    EXPECT_NEAR(platform->transform()->position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(rb->position().y, rest + 1.0f, 0.05f);
}

TEST_F(Bodies, SleepAndWake) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    auto* rb = Body(Box("Crate", {0, 0.5f, 0}, {1, 1, 1}));
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    Frame();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    Frames(200); // at rest long enough to fall asleep by itself
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // The push wakes the body at once, without waiting for a step.
    EXPECT_FALSE(rb->IsSleeping());
}

// The attached body follows the hierarchy as it changes: the nearest body upward on an active
// object, one added or removed later, and a new parent's.
TEST_F(Bodies, AttachedBodyIsTheNearestActiveOneUpward) {
    auto* outer = GameObject::Create("Outer");
    auto* outerBody = outer->AddComponent<Rigidbody>();
    auto* inner = GameObject::Create("Inner");
    inner->transform()->SetParent(outer->transform(), false);
    auto* leaf = GameObject::Create("Leaf");
    leaf->transform()->SetParent(inner->transform(), false);
    auto* box = leaf->AddComponent<BoxCollider>();
    EXPECT_EQ(box->attachedRigidbody(), outerBody);

    auto* innerBody = inner->AddComponent<Rigidbody>();
    // The collider was already attached to the outer body, so adding a nearer one must re-attach
    // it.
    EXPECT_EQ(box->attachedRigidbody(), innerBody);

    inner->SetActive(false);
    leaf->transform()->SetParent(outer->transform(), false);
    EXPECT_EQ(box->attachedRigidbody(), outerBody);

    // The leaf goes under a still inactive parent, so it is the activation that has to bring the
    // inner body back into the lookup.
    leaf->transform()->SetParent(inner->transform(), false);
    inner->SetActive(true);
    EXPECT_EQ(box->attachedRigidbody(), innerBody);
    Object::DestroyImmediate(innerBody);
    EXPECT_EQ(box->attachedRigidbody(), outerBody);

    auto* own = leaf->AddComponent<Rigidbody>();
    EXPECT_EQ(box->attachedRigidbody(), own);
    leaf->transform()->SetParent(nullptr, false);
    Object::DestroyImmediate(own);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
}

TEST_F(Bodies, ChildCollidersFormOneBody) {
    Physics::SetGravity({0, 0, 0});
    auto* root = GameObject::Create("Dumbbell");
    auto* rb = root->AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        auto* end = GameObject::Create(x < 0 ? "LeftEnd" : "RightEnd");
        end->transform()->SetParent(root->transform(), false);
        end->transform()->SetLocalPosition({x, 0, 0});
        end->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    auto* right = GameObject::Find("RightEnd")->GetComponent<BoxCollider>();
    right->SetSize({1, 1, 1}); // eight times the volume of the left end
    EXPECT_EQ(right->attachedRigidbody(), rb);
    // The volumes are 0.125 at x = -1 and 1 at x = 1, so at equal density the centre is (1 -
    // 0.125) / 1.125 = 7/9.
    ExpectNear(rb->centerOfMass(), {7.0f / 9.0f, 0, 0}, 1e-4f);
    rb->SetCenterOfMass({0, 0, 0});
    ExpectNear(rb->worldCenterOfMass(), {0, 0, 0}, 1e-5f);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    // A hit names the child's own collider, while its rigidbody is the one on the root.
    EXPECT_EQ(hit.collider.Get(), right);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    rb->SetVelocity({0, 0, 2});
    Frames(50);
    // 50 steps at speed 2 carry the root 2 along z, and the child collider keeps its offset of 1
    // in x.
    ExpectNear(right->transform()->position(), {1, 0, 2}, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({1, 5, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), right);

    // Without the body the ends are static colliders where they stand.
    Object::DestroyImmediate(rb);
    EXPECT_EQ(right->attachedRigidbody(), nullptr);
    ASSERT_TRUE(Physics::Raycast({-1, 5, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "LeftEnd");
    Frames(5);
    // Had the old velocity survived the body, these 5 steps would have moved the end another 0.2.
    ExpectNear(right->transform()->position(), {1, 0, 2}, 1e-3f);
}
