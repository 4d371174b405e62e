/*
 * Checks how the character controller moves: walking, steps, slopes, ledges, jumps, gravity,
 * pushes, teleports and clean-up. The tests place a character, feed input, step the world, usually
 * in ticks of 0.02 seconds, and read the outcome from FixedData, which stays current through a
 * reference. Expected positions follow from the default speed of 5 m/s, the 0.35 m capsule radius
 * and gravity of 9.81. Tests that repeat a whole scene per case build a separate World inside a
 * Scope and step it themselves.
 */
#include "KccFixture.h"

#include "engine/core/Instantiate.h"
#include "engine/physics/MeshCollider.h"

#include <cmath>

using namespace kcc_test;

namespace {
class Movement : public KccFixture {};
} // namespace

TEST_F(Movement, SpawnsItsCapsuleBodyAndEnvironment) {
    auto* ape = GameObject::Create("Ape");
    // Set before the controller is added, because the capsule takes its layer from the object when
    // it spawns.
    ape->layer = 3;
    auto* c = ape->AddComponent<CharacterController>();
    int calls = 0;
    c->InvokeOnSpawn([&](CharacterController& spawned) {
        EXPECT_EQ(&spawned, c);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    ASSERT_NE(c->collider(), nullptr);
    EXPECT_EQ(c->collider()->gameObject()->name(), "Collider");
    EXPECT_EQ(c->collider()->gameObject()->layer, 3);
    EXPECT_EQ(c->collider()->transform()->parent(), ape->transform());
    EXPECT_NEAR(c->collider()->radius(), 0.35f, 1e-6f);
    EXPECT_NEAR(c->collider()->center().y, 0.9f, 1e-6f);
    ASSERT_NE(c->rigidbody(), nullptr);
    EXPECT_TRUE(c->rigidbody()->isKinematic());
    ASSERT_NE(c->environment(), nullptr);
    c->SetRadius(0.5f);
    EXPECT_NEAR(c->collider()->radius(), 0.5f, 1e-6f);
    EXPECT_THROW(c->SetRadius(-1), ArgumentOutOfRangeException);
    // Other queries see the capsule.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), c->collider());
}

TEST_F(Movement, CopiesBringTheirOwnCapsule) {
    auto* c = Character({0, 0, 0});
    // Values other than the defaults show that the copy takes them from the original.
    c->SetRadius(0.4f);
    c->stepHeight = 0.3f;
    auto* copy = Instantiate(c->gameObject(), Vector3(5, 0, 0), Quaternion::identity)->GetComponent<CharacterController>();
    ASSERT_NE(copy, c);
    // One child: the copied hierarchy and the copy's own spawn must not leave two capsules.
    EXPECT_EQ(copy->transform()->childCount(), 1);
    ASSERT_NE(copy->collider(), nullptr);
    EXPECT_EQ(copy->collider()->transform()->parent(), copy->transform());
    EXPECT_NEAR(copy->collider()->radius(), 0.4f, 1e-6f);
    EXPECT_EQ(copy->stepHeight, 0.3f);
    Walk(copy, {0, 0, 1}, 10);
    EXPECT_GT(copy->FixedData().TargetPosition.z, 0.2f);
    EXPECT_NEAR(copy->FixedData().TargetPosition.x, 5, 1e-3f);
    EXPECT_NEAR(c->FixedData().TargetPosition.z, 0, 1e-3f);
}

TEST_F(Movement, WalksOnTheFloorAndStops) {
    auto* c = Character({0, 0, 0});
    auto& d = c->FixedData();
    c->SetInputDirection({0, 0, 3});
    EXPECT_NEAR(d.InputDirection.magnitude(), 1, 1e-6f);
    // 50 ticks are 1 s: the ramp averages 2.5 m/s over 0.1 s, giving 0.25 m, and 0.9 s at 5 m/s
    // gives 4.5 m, 4.75 m in all.
    Walk(c, {0, 0, 1}, 50);
    EXPECT_TRUE(d.IsGrounded);
    EXPECT_TRUE(d.WasGrounded);
    EXPECT_NEAR(d.TargetPosition.y, 0, 0.01f);
    EXPECT_NEAR(d.TargetPosition.z, 4.75f, 0.1f); // 5 m/s after a 0.1 s ramp
    EXPECT_NEAR(d.RealSpeed, 5, 0.05f);
    ExpectNear(d.KinematicVelocity, {0, 0, 5}, 1e-3f);
    ExpectNear(d.GroundNormal, {0, 1, 0}, 1e-3f);
    ExpectNear(c->transform()->position(), d.TargetPosition, 1e-5f);
    float moving = d.TargetPosition.z;
    Walk(c, Vector3::zero, 25);
    // Slowing down takes the same 0.1 s at 2.5 m/s on average, which adds 0.25 m.
    EXPECT_NEAR(d.TargetPosition.z, moving + 0.25f, 0.1f);
    EXPECT_NEAR(d.RealSpeed, 0, 1e-3f);
    // The physics body followed.
    EXPECT_NEAR(c->rigidbody()->position().z, d.TargetPosition.z, 1e-4f);
}

TEST_F(Movement, WalksAndLandsOnAMeshFloor) {
    // A deck of 1 m triangle cells (the ship's geometry), 2 m above the box floor.
    std::vector<Vector3> verts;
    std::vector<int> idx;
    for (int z = 0; z <= 10; ++z)
        for (int x = 0; x <= 10; ++x) verts.push_back({static_cast<float>(x) - 5, 2, static_cast<float>(z) - 5});
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x) {
            // Rows hold 11 vertices, so c and d lie one row further in z: for the first cell a, b,
            // c, d are 0, 1, 11, 12. In both triangles the cross product of the edges, in index
            // order, points up.
            int a = z * 11 + x, b = a + 1, c = a + 11, d = c + 1;
            idx.insert(idx.end(), {a, c, d, a, d, b});
        }
    auto* deck = GameObject::Create("Deck");
    deck->AddComponent<MeshCollider>()->SetSharedMesh(std::make_shared<CollisionMesh>(verts, idx));
    auto* c = Character({-3, 3, -3});
    auto& d = c->FixedData();
    // Falling 1 m takes about 0.45 s, or 23 ticks, so 40 leave time to settle.
    Frames(40);
    EXPECT_TRUE(d.IsGrounded);
    EXPECT_NEAR(d.TargetPosition.y, 2, 0.01f);
    Walk(c, Vector3(1, 0, 1).normalized(), 50);
    EXPECT_TRUE(d.IsGrounded);
    EXPECT_NEAR(d.TargetPosition.y, 2, 0.01f);
    EXPECT_NEAR(d.TargetPosition.x, -3 + 4.75f / std::sqrt(2.0f), 0.1f);
    c->Jump({0, 4, 0});
    Frames(60);
    EXPECT_TRUE(d.IsGrounded);
    EXPECT_NEAR(d.TargetPosition.y, 2, 0.01f);
}

TEST_F(Movement, LookRotationTurnsTheBody) {
    auto* c = Character({0, 0, 0});
    c->SetLookRotation(10, 90);
    Frame();
    EXPECT_EQ(c->GetLookRotation(), Vector2(10, 90));
    ExpectNear(c->transform()->forward(), {1, 0, 0}, 1e-5f);
    ExpectNear(c->FixedData().LookDirection(), Quaternion::Euler(10, 90, 0) * Vector3::forward, 1e-5f);
    // Yaw is kept within -180 to 180, so 270 becomes -90 and 540 below becomes 180; pitch is
    // clamped, so 120 becomes 90.
    c->SetLookRotation(Quaternion::Euler(-20, 270, 0));
    EXPECT_NEAR(c->FixedData().LookPitch, -20, 1e-3f);
    EXPECT_NEAR(c->FixedData().LookYaw, -90, 1e-3f);
    c->SetLookRotation(120, 540);
    EXPECT_EQ(c->FixedData().LookPitch, 90.0f);
    EXPECT_NEAR(c->FixedData().LookYaw, 180, 1e-3f);
}

TEST_F(Movement, JumpsAndLands) {
    auto* c = Character({0, 0, 0});
    auto& d = c->FixedData();
    Frames(5);
    ASSERT_TRUE(d.IsGrounded);
    c->Jump({0, 5, 0});
    Frame();
    EXPECT_FALSE(d.IsGrounded);
    EXPECT_TRUE(d.WasGrounded);
    EXPECT_TRUE(d.HasJumped);
    float peak = 0;
    int landed = -1;
    for (int i = 1; i < 100 && landed < 0; ++i) {
        Frame();
        EXPECT_FALSE(d.HasJumped);
        peak = std::max(peak, d.TargetPosition.y);
        if (d.IsGrounded) landed = i;
    }
    // The height is v * v / 2g: 25 / 19.62 = 1.27 m. The air time is 2v / g = 10 / 9.81 = 1.02 s,
    // which is 51 ticks.
    EXPECT_NEAR(peak, 25 / (2 * 9.81f), 0.06f);
    EXPECT_NEAR(landed, 51, 2); // about 1.02 s in the air
    // The loop ends on the landing tick, and the tick before it was still in the air.
    EXPECT_FALSE(d.WasGrounded);
    EXPECT_NEAR(d.TargetPosition.y, 0, 0.01f);
    EXPECT_EQ(d.DynamicVelocity.y, 0.0f);
}

TEST_F(Movement, FallsWithTheEnvironmentsGravity) {
    auto* c = Character({0, 5, 0});
    auto& d = c->FixedData();
    // After 25 ticks, 0.5 s, the speed is 20 * 0.5 = 10 m/s and about 2.5 m of the 5 m are fallen;
    // the floor is reached after about 0.71 s, within the next 40 ticks.
    c->environment()->Gravity = {0, -20, 0};
    Frames(25);
    EXPECT_FALSE(d.IsGrounded);
    ExpectNear(d.Gravity, {0, -20, 0}, 1e-6f);
    EXPECT_NEAR(d.DynamicVelocity.y, -10, 1e-3f);
    Frames(40);
    EXPECT_TRUE(d.IsGrounded);
    EXPECT_NEAR(d.TargetPosition.y, 0, 0.01f);
}

TEST_F(Movement, SlidesAlongAWall) {
    Box("Wall", {0, 1, 2}, {40, 2, 1}); // face at z = 1.5
    auto* c = Character({0, 0, 0});
    Walk(c, Vector3(1, 0, 1).normalized(), 75);
    auto& d = c->FixedData();
    // The capsule's centre stops one radius short of the wall face, while the part of the input
    // along x goes on.
    EXPECT_NEAR(d.TargetPosition.z, 1.5f - 0.35f, 0.02f);
    EXPECT_GT(d.TargetPosition.x, 3.0f);
    EXPECT_NEAR(d.TargetPosition.y, 0, 0.01f);
    EXPECT_TRUE(d.IsGrounded);
}

TEST_F(Movement, WalksThroughWhatExcludesItsLayerAndOnlyThat) {
    auto* wall = Box("Wall", {0, 1, 2}, {40, 2, 1}); // face at z = 1.5
    auto* c = Character({0, 0, 0});
    c->gameObject()->layer = 8;
    // The capsule is a child with its own layer, set when it spawned, so changing the root alone
    // would leave it on the old layer.
    for (Transform* part : c->transform()->Children()) part->gameObject()->layer = 8;
    struct Case {
        int excluded;
        bool through;
    };
    for (Case k : {Case{1 << 8, true}, Case{1 << 9, false}}) {
        // The value is a bit mask: 1 << 8 holds the character's layer, 1 << 9 another.
        wall->SetExcludeLayers(k.excluded);
        c->SetPosition({0, 0, 0});
        Walk(c, {0, 0, 1}, 75);
        // The wall ends at z = 2.5, so being past 3 means the character went through it.
        EXPECT_EQ(c->FixedData().TargetPosition.z > 3.0f, k.through) << k.excluded;
    }
}

TEST_F(Movement, ClimbsStepsUpToItsStepHeight) {
    struct Case {
        float rise;
        bool climbs;
    };
    for (Case k : {Case{0.3f, true}, Case{0.45f, true}, Case{0.7f, false}}) {
        SCOPED_TRACE(k.rise);
        // A world per case keeps one step from standing in the next case's way. The Scope makes it
        // current, so Box and Character build in it.
        World w("steps");
        World::Scope s(w);
        PhysicsWorld::Get(w);
        Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
        Box("Step", {0, k.rise / 2, 5}, {4, k.rise, 6}); // front face at z = 2
        auto* c = Character({0, 0, 0});
        bool stepped = false;
        for (int i = 0; i < 75; ++i) {
            c->SetInputDirection({0, 0, 1});
            w.Step(0.02f);
            // Stepping up may be over before the walk ends, so the flag is collected over the
            // ticks.
            stepped = stepped || c->FixedData().IsSteppingUp;
        }
        auto& d = c->FixedData();
        if (k.climbs) {
            EXPECT_TRUE(stepped);
            EXPECT_NEAR(d.TargetPosition.y, k.rise, 0.02f);
            EXPECT_GT(d.TargetPosition.z, 3.0f);
        } else {
            EXPECT_FALSE(stepped);
            EXPECT_NEAR(d.TargetPosition.y, 0, 0.02f);
            EXPECT_NEAR(d.TargetPosition.z, 2 - 0.35f, 0.02f);
        }
        EXPECT_TRUE(d.IsGrounded);
        w.Shutdown();
    }
}

TEST_F(Movement, WalksUpWalkableSlopesAndStandsOnThem) {
    struct Case {
        float angle;
        bool climbs;
    };
    for (Case k : {Case{20, true}, Case{45, true}, Case{75, false}}) {
        SCOPED_TRACE(k.angle);
        World w("slopes");
        World::Scope s(w);
        PhysicsWorld::Get(w);
        Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
        // A long slab tilted about x: rising towards +z from z = 2.
        float len = 20, rad = k.angle * Mathf::Deg2Rad;
        // Puts the lower edge of the top face at y = 0, z = 2: from there go half the length up
        // the slope, then half the thickness inwards. At 20 degrees that gives y = 3.42 - 0.47 =
        // 2.95 and z = 2 + 9.40 + 0.17 = 11.57.
        Vector3 center{0, std::sin(rad) * len / 2 - std::cos(rad) * 0.5f, 2 + std::cos(rad) * len / 2 + std::sin(rad) * 0.5f};
        Box("Ramp", center, {6, 1, len}, Quaternion::Euler(-k.angle, 0, 0));
        auto* c = Character({0, 0, 0});
        for (int i = 0; i < 100; ++i) {
            c->SetInputDirection({0, 0, 1});
            w.Step(0.02f);
        }
        auto& d = c->FixedData();
        if (k.climbs) {
            EXPECT_GT(d.TargetPosition.y, 1.0f);
            EXPECT_TRUE(d.IsGrounded);
            EXPECT_NEAR(d.GroundAngle, k.angle, 1.0f);
            // Standing still on the slope holds the character there.
            c->SetInputDirection(Vector3::zero);
            // Ten ticks let the walking speed run out before the position to hold is taken.
            w.StepFrames(10, 0.02f);
            Vector3 at = d.TargetPosition;
            w.StepFrames(50, 0.02f);
            ExpectNear(d.TargetPosition, at, 1e-3f);
            EXPECT_TRUE(d.IsGrounded);
        } else {
            EXPECT_LT(d.TargetPosition.y, 0.6f);
        }
        w.Shutdown();
    }
}

TEST_F(Movement, StaysOnTheGroundWalkingDownLedgesAndSlopes) {
    struct Case {
        float drop;
        bool snaps; // within the snap distance (0.25)
    };
    for (Case k : {Case{0.2f, true}, Case{0.35f, false}}) {
        SCOPED_TRACE(k.drop);
        World w("ledges");
        World::Scope s(w);
        PhysicsWorld::Get(w);
        Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
        Box("Ledge", {0, k.drop / 2, -5}, {10, k.drop, 10}); // ends at z = 0
        auto* c = Character({0, k.drop, -1});
        // At 10 m/s the character covers 0.2 m a tick, so it crosses the edge 1 m ahead well
        // within the 30 ticks.
        c->environment()->KinematicSpeed = 10;
        auto& d = c->FixedData();
        int airborne = 0;
        bool snapped = false;
        for (int i = 0; i < 30; ++i) {
            c->SetInputDirection({0, 0, 1});
            w.Step(0.02f);
            airborne += d.IsGrounded ? 0 : 1;
            snapped = snapped || d.IsSnappingToGround;
        }
        EXPECT_EQ(snapped, k.snaps);
        // Snapping leaves no tick ungrounded; a drop of 0.35 m is a real fall with ticks in the
        // air.
        EXPECT_EQ(airborne == 0, k.snaps);
        EXPECT_NEAR(d.TargetPosition.y, 0, 1e-3f);
        w.Shutdown();
    }

    // Down a 30 degree ramp the walk follows the slope and never leaves it.
    float len = 10, rad = 30 * Mathf::Deg2Rad;
    Box("Ramp", {20 + std::cos(rad) * len / 2 + std::sin(rad) * 0.5f, std::sin(rad) * len / 2 - std::cos(rad) * 0.5f, 0},
        {len, 1, 6}, Quaternion::Euler(0, 0, 30)); // rises towards +x from x = 20
    // Starts 9 m up the slope and 0.05 m above it: y = 9 * sin 30 + 0.05 = 4.55.
    auto* c = Character({20 + std::cos(rad) * 9, std::sin(rad) * 9 + 0.05f, 0});
    auto& d = c->FixedData();
    Frames(5);
    ASSERT_TRUE(d.IsGrounded);
    int airborne = 0;
    for (int i = 0; i < 30; ++i) {
        c->SetInputDirection({-1, 0, 0});
        Frame();
        airborne += d.IsGrounded ? 0 : 1;
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_NEAR(d.GroundAngle, 30, 0.5f);
    // 30 ticks cover about 2.75 m down the slope, half of that in height, so y ends near 3.1.
    EXPECT_LT(d.TargetPosition.y, 3.5f); // started at 4.55
}

TEST_F(Movement, TeleportAndAntiJitter) {
    auto* c = Character({0, 0, 0});
    auto& d = c->FixedData();
    Frames(3);
    c->SetPosition({10, 0, 10});
    ExpectNear(c->transform()->position(), {10, 0, 10}, 1e-6f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 1, 5}, {0, 0, 1}, hit)); // the body moved at once
    EXPECT_EQ(hit.collider.Get(), c->collider());
    Frame();
    // A plain SetPosition is not counted as movement; passing false, as below, makes the jump show
    // up as velocity.
    EXPECT_NEAR(d.RealSpeed, 0, 1e-3f);
    c->SetPosition({11, 0, 10}, false);
    Frame();
    EXPECT_NEAR(d.RealVelocity.x, 50, 0.5f); // 1 m in one 0.02 s tick

    c->antiJitterDistance = {0.05f, 0.05f};
    Walk(c, {1, 0, 0}, 10);
    float lag = d.TargetPosition.x - c->transform()->position().x;
    EXPECT_GT(lag, 0.0f);
    EXPECT_LE(lag, 0.05f + 1e-4f);
    c->SetPosition(d.TargetPosition, true, false);
    Frame(0.01f); // half a tick: no move, the transform shows the exact position
    ExpectNear(c->transform()->position(), d.TargetPosition, 1e-5f);
}

TEST_F(Movement, ExternalForcesLastOneTickAndImpulsesCarry) {
    auto* c = Character({0, 0, 0});
    auto& d = c->FixedData();
    Frames(3);
    // Without ground friction nothing slows the dynamic velocity along the floor, so the sums
    // below come out exact.
    c->environment()->DynamicGroundFriction = 0;
    c->AddExternalImpulse({0, 0, 2});
    c->AddExternalForce({0, 0, 50});
    Frame();
    // The impulse adds 2 and the force 50 * 0.02 = 1; the force is then cleared, so the next tick
    // stays at 3.
    EXPECT_NEAR(d.DynamicVelocity.z, 2 + 50 * 0.02f, 1e-4f);
    EXPECT_EQ(d.ExternalForce, Vector3::zero);
    Frame();
    EXPECT_NEAR(d.DynamicVelocity.z, 3, 1e-4f);
    // Impulses are divided by the mass: 2 / 2 adds 1 and gives 4.
    c->mass = 2;
    c->AddExternalImpulse({0, 0, 2});
    Frame();
    EXPECT_NEAR(d.DynamicVelocity.z, 4, 1e-4f);
    c->ClearTransientProperties();
    c->AddExternalImpulse({0, 0, 100});
    // Drops the pending impulse but leaves the velocity already gained, so it stays at 4.
    c->ClearTransientProperties();
    Frame();
    EXPECT_NEAR(d.DynamicVelocity.z, 4, 1e-4f);
}

TEST_F(Movement, PushesDynamicBodiesInsteadOfStopping) {
    auto* crate = Box("Crate", {0, 0.5f, 2}, {1, 1, 1});
    auto* rb = crate->gameObject()->AddComponent<Rigidbody>();
    auto* c = Character({0, 0, 0});
    Walk(c, {0, 0, 1}, 50);
    EXPECT_GT(rb->position().z, 3.0f);
    // A fixed crate with its near face at 1.5 would hold the character at about 1.15; passing 2
    // shows the crate gave way.
    EXPECT_GT(c->FixedData().TargetPosition.z, 2.0f);
}

TEST_F(Movement, BodiesThatDetectNoCollisionsNeitherBlockNorPush) {
    // A kinematic bone overlapping the capsule and a wall ahead, both switched off for contacts.
    auto* bone = Box("Bone", {0.3f, 1, 0}, {0.2f, 0.6f, 0.2f});
    // The bone spans x from 0.2 to 0.4, reaching inside the 0.35 radius, so with contacts on it
    // would overlap the capsule and push it.
    auto* boneBody = bone->gameObject()->AddComponent<Rigidbody>();
    boneBody->SetIsKinematic(true);
    boneBody->SetDetectCollisions(false);
    auto* wall = Box("Wall", {0, 1, 2}, {4, 2, 1});
    auto* wallBody = wall->gameObject()->AddComponent<Rigidbody>();
    wallBody->SetIsKinematic(true);
    wallBody->SetDetectCollisions(false);
    auto* c = Character({0, 0, 0});
    Walk(c, {0, 0, 0}, 10);
    EXPECT_NEAR(c->FixedData().TargetPosition.x, 0, 1e-4f) << "not pushed out of the bone";
    Walk(c, {0, 0, 1}, 75);
    EXPECT_GT(c->FixedData().TargetPosition.z, 3.0f) << "walked through the wall";
    // The character is past the wall now, so on the way back it meets the far face at z = 2.5.
    wallBody->SetDetectCollisions(true);
    Walk(c, {0, 0, -1}, 75);
    EXPECT_GT(c->FixedData().TargetPosition.z, 2.5f - 0.01f) << "stopped by the wall once it collides";
}

TEST_F(KccFixture, DestroyingTheCharactersWholeObjectTakesItsCapsuleAlongOnce) {
    CharacterController* c = Character({0, 0, 0});
    Frame();
    GameObject* capsule = c->collider()->gameObject();
    // The Ref can still be asked after the object is gone, when the raw pointer must not be used.
    Ref<GameObject> capsuleRef = capsule;
    Object::Destroy(c->gameObject());
    Frame(); // the controller's own clean-up asks for its capsule while the hierarchy goes
    EXPECT_FALSE(capsuleRef.IsAlive());
}
