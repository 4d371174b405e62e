// The controller on a networked object: the state authority moves it in the network ticks and
// every other peer places its copy from the replicated state.
#include "engine/core/GameObject.h"
#include "engine/kcc/CharacterController.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "tests/support/NetCluster.h"
#include "tests/support/NetTestObjects.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::physics;
using namespace engine::kcc;
using testkit::NetCluster;

namespace {

void Floor() {
    auto* go = GameObject::Create("Floor");
    go->transform()->SetPosition({0, -0.5f, 0});
    go->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
}

CharacterController* Copy(NetCluster& c, int peer, net::NetworkId id) {
    auto* obj = c.Runner(peer)->FindObject(id);
    return obj ? obj->GetComponent<CharacterController>() : nullptr;
}

} // namespace

TEST(KccNetwork, TheOwnerMovesAndOtherPeersFollow) {
    testkit::ScopedPrefab prefab{"test/Ape", [](GameObject& go) { go.AddComponent<CharacterController>(); }};
    NetCluster c(2);
    for (int i = 0; i < 2; ++i) c.In(i, [] { Floor(); });
    ASSERT_TRUE(c.StartAll());
    auto* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id(), {0, 0, 0}, Quaternion::identity, c.Runner(0)->LocalPlayer()); });
    ASSERT_NE(obj, nullptr);
    c.Step(5);
    auto* owner = obj->GetComponent<CharacterController>();
    auto* proxy = Copy(c, 1, obj->Id());
    ASSERT_NE(proxy, nullptr);
    EXPECT_TRUE(owner->HasStateAuthority());
    EXPECT_FALSE(proxy->HasStateAuthority());

    int ownerTicks = owner->FixedData().Tick;
    c.In(0, [&] { owner->SetInputDirection({0, 0, 1}); });
    c.Step(60); // one second at 60 frames per second
    int ticks = owner->FixedData().Tick - ownerTicks;
    EXPECT_NEAR(ticks, 60, 2) << "one move per network tick, not per fixed step";
    float z = owner->FixedData().TargetPosition.z;
    EXPECT_NEAR(z, 4.75f, 0.2f);
    EXPECT_TRUE(owner->FixedData().IsGrounded);
    EXPECT_EQ(proxy->FixedData().Tick, 0) << "copies do not simulate";
    EXPECT_NEAR(proxy->FixedData().TargetPosition.z, z, 0.3f);
    // Drawn a little behind the received ticks while it walks (at 5 m/s, 50 ms is 0.25 m).
    float lag = proxy->FixedData().TargetPosition.z - proxy->transform()->position().z;
    EXPECT_GT(lag, 0.1f);
    EXPECT_LT(lag, 0.6f);
    EXPECT_NEAR(proxy->FixedData().RealSpeed, 5, 0.1f);
    EXPECT_TRUE(proxy->FixedData().IsGrounded);

    // The copy's capsule stands where the owner is, for the other peer's physics.
    c.In(0, [&] { owner->SetInputDirection(Vector3::zero); });
    c.Step(30);
    float stopped = owner->FixedData().TargetPosition.z;
    RaycastHit hit;
    ASSERT_TRUE(c.In(1, [&] { return Physics::Raycast({0, 1, stopped + 5}, {0, 0, -1}, hit); }));
    EXPECT_EQ(hit.collider.Get(), proxy->collider());
    EXPECT_NEAR(hit.point.z, stopped + 0.35f, 0.02f);
    EXPECT_NEAR(proxy->transform()->position().z, stopped, 1e-4f) << "at rest the drawing catches up";

    // A teleport reaches the copy as a jump.
    c.In(0, [&] { owner->SetPosition({10, 0, 10}); });
    c.Step(10);
    EXPECT_NEAR(proxy->FixedData().TargetPosition.x, 10, 1e-3f);
    EXPECT_NEAR(proxy->transform()->position().z, 10, 1e-3f) << "drawn there at once, not slid";
}

// State arrives every second tick: the copy's simulation takes each as it comes, its drawing
// moves every frame between them, and its capsule stays on the ticks for the peer's physics.
TEST(KccNetwork, ACopyIsDrawnBetweenTicksWhileItsCapsuleStaysOnThem) {
    testkit::ScopedPrefab prefab{"test/Ape", [](GameObject& go) { go.AddComponent<CharacterController>(); }};
    NetCluster c(2);
    for (int i = 0; i < 2; ++i) c.In(i, [] { Floor(); });
    ASSERT_TRUE(c.StartAll());
    auto* obj = c.In(0, [&] { return c.Runner(0)->Spawn(prefab.id(), {0, 0, 0}, Quaternion::identity, c.Runner(0)->LocalPlayer()); });
    ASSERT_NE(obj, nullptr);
    c.Step(5);
    auto* owner = obj->GetComponent<CharacterController>();
    auto* proxy = Copy(c, 1, obj->Id());
    ASSERT_NE(proxy, nullptr);
    c.In(0, [&] {
        owner->SetInputDirection({0, 0, 1});
        owner->SetLookRotation(0, 0);
    });
    c.Step(30);

    int stillTicks = 0;
    int stillDrawn = 0;
    float tick = proxy->FixedData().TargetPosition.z;
    float drawn = proxy->transform()->position().z;
    for (int frame = 0; frame < 30; ++frame) {
        c.Step(1);
        float t = proxy->FixedData().TargetPosition.z;
        float d = proxy->transform()->position().z;
        if (t == tick) ++stillTicks;
        if (!(d > drawn)) ++stillDrawn;
        EXPECT_LE(d, t + 1e-4f) << "never drawn ahead of what was received";
        tick = t;
        drawn = d;

        RaycastHit hit;
        ASSERT_TRUE(c.In(1, [&] { return Physics::Raycast({0, 1, t + 5}, {0, 0, -1}, hit); }));
        EXPECT_EQ(hit.collider.Get(), proxy->collider());
        EXPECT_NEAR(hit.point.z, t + 0.35f, 0.02f) << "the capsule stands on the tick, frame " << frame;
    }
    EXPECT_GE(stillTicks, 10) << "the received state steps every second tick";
    EXPECT_EQ(stillDrawn, 0) << "the drawing moves every frame";

    // A point drawn on the copy (its hand) maps to the same point of the tick pose.
    Vector3 hand = proxy->transform()->position() + proxy->transform()->rotation() * Vector3{0.3f, 1.2f, 0.4f};
    Vector3 atTick = proxy->SimulationPoint(hand);
    Vector3 expected = proxy->FixedData().TargetPosition + proxy->FixedData().TransformRotation() * Vector3{0.3f, 1.2f, 0.4f};
    EXPECT_LT((atTick - expected).magnitude(), 1e-4f);
    EXPECT_EQ(owner->SimulationPoint(hand), hand) << "where it moves, drawing and simulation agree";
}

TEST(KccNetwork, ASpawnedControllerStartsWhereItWasSpawned) {
    testkit::ScopedPrefab prefab{"test/Ape", [](GameObject& go) { go.AddComponent<CharacterController>(); }};
    NetCluster c(1);
    c.In(0, [] { Floor(); });
    ASSERT_TRUE(c.StartAll());
    auto* obj = c.In(0, [&] {
        return c.Runner(0)->Spawn(prefab.id(), {3, 0, 2}, Quaternion::Euler(0, 90, 0), c.Runner(0)->LocalPlayer());
    });
    ASSERT_NE(obj, nullptr);
    c.Step(3);
    auto* cc = obj->GetComponent<CharacterController>();
    EXPECT_NEAR(cc->FixedData().TargetPosition.x, 3, 1e-3f);
    EXPECT_NEAR(cc->FixedData().TargetPosition.z, 2, 1e-3f);
    EXPECT_NEAR(cc->FixedData().LookYaw, 90, 1e-3f);
}
