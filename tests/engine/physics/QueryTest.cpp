/*
 * Checks raycasts, shape casts, overlaps, closest points and penetration against geometry simple
 * enough to work out by hand. Most tests use the scene that SetUp builds anew for them and compare
 * collider names, distances, points and normals with calculated values. Others move, disable,
 * scale or destroy colliders, some after a sync or a frame and some at once, to pin down when a
 * change becomes visible. The last tests cover separate worlds and colliders still waiting to be
 * taken into the broadphase.
 */
#include "PhysicsFixture.h"

#include <array>
#include <cmath>

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {

// Known geometry: a box, a sphere and an upright capsule in a row at z = 10, a layer-8 box to the
// left, a thin trigger slab in front of the box, an ignore-raycast box, and a one-sided floor.
class Queries : public PhysicsFixture {
protected:
    void SetUp() override {
        // Creation order matters: overlap tests expect names in id order, so Box comes before Slab
        // there although Slab was placed nearer the origin.
        box = Box("Box", {0, 0, 10}, {2, 2, 2});
        sphere = Sphere("Sphere", {5, 0, 10}, 1);
        capsule = Capsule("Capsule", {10, 0, 10}, 0.5f, 3);
        left = Box("Left", {-5, 0, 10}, {2, 2, 2}, 8);
        slab = Box("Slab", {0, 0, 5}, {2, 2, 0.5f}, 0, true);
        hidden = Box("Hidden", {0, 0, -10}, {2, 2, 2}, 2);
        floor = Floor("Floor", -2, 50);
    }
    // Set by SetUp, which googletest runs before each test, so a test may alter or destroy these
    // without affecting another.
    BoxCollider* box = nullptr;
    SphereCollider* sphere = nullptr;
    CapsuleCollider* capsule = nullptr;
    BoxCollider* left = nullptr;
    BoxCollider* slab = nullptr;
    BoxCollider* hidden = nullptr;
    MeshCollider* floor = nullptr;
};

// One ray and its outcome. When `expected` is "", distance and normal are not read.
struct RayCase {
    const char* label;
    Vector3 origin, direction;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected; // collider name, or "" for no hit
    float distance;
    Vector3 normal;
};

} // namespace

TEST_F(Queries, RaycastTable) {
    const float inf = Mathf::Infinity;
    const int def = Physics::DefaultRaycastLayers;
    using Q = QueryTriggerInteraction;
    // Distances run to the near surface: the slab's face is at 5 - 0.25 = 4.75 and the box's at 10
    // - 1 = 9. A ray 0.6 above the sphere's centre enters sqrt(1 - 0.36) = 0.8 before it, at 9.2.
    // The capsule's upper cap is centred at y = 1, so a ray at 1.3 enters sqrt(0.25 - 0.09) = 0.4
    // early, at 9.6.
    const RayCase cases[] = {
        {"trigger slab first by default", {0, 0, 0}, {0, 0, 1}, inf, def, Q::UseGlobal, "Slab", 4.75f, {0, 0, -1}},
        {"triggers ignored reaches the box", {0, 0, 0}, {0, 0, 1}, inf, def, Q::Ignore, "Box", 9, {0, 0, -1}},
        {"too short", {0, 0, 0}, {0, 0, 1}, 4, def, Q::UseGlobal, "", 0, {}},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, inf, def, Q::Ignore, "Box", 9, {0, 0, -1}},
        {"sphere face on", {5, 0, 0}, {0, 0, 1}, inf, def, Q::UseGlobal, "Sphere", 9, {0, 0, -1}},
        {"sphere off centre", {5, 0.6f, 0}, {0, 0, 1}, inf, def, Q::UseGlobal, "Sphere", 9.2f, {0, 0.6f, -0.8f}},
        {"capsule side", {10, 0, 0}, {0, 0, 1}, inf, def, Q::UseGlobal, "Capsule", 9.5f, {0, 0, -1}},
        {"capsule cap", {10, 1.3f, 0}, {0, 0, 1}, inf, def, Q::UseGlobal, "Capsule", 9.6f, {0, 0.6f, -0.8f}},
        {"box top from above", {0, 5, 10}, {0, -1, 0}, inf, def, Q::UseGlobal, "Box", 4, {0, 1, 0}},
        {"floor from above", {20, 5, 20}, {0, -1, 0}, inf, def, Q::UseGlobal, "Floor", 7, {0, 1, 0}},
        {"floor from below is one-sided", {20, -5, 20}, {0, 1, 0}, inf, def, Q::UseGlobal, "", 0, {}},
        {"layer 8 in the default mask", {-5, 0, 0}, {0, 0, 1}, inf, def, Q::UseGlobal, "Left", 9, {0, 0, -1}},
        {"layer 8 masked out", {-5, 0, 0}, {0, 0, 1}, inf, ~(1 << 8), Q::UseGlobal, "", 0, {}},
        {"starting inside the box misses it", {0, 0, 10}, {0, 0, 1}, inf, def, Q::UseGlobal, "", 0, {}},
        {"ignore-raycast layer skipped by default", {0, 0, -20}, {0, 0, 1}, 5, def, Q::UseGlobal, "", 0, {}},
        {"ignore-raycast layer with all layers", {0, 0, -20}, {0, 0, 1}, 15, Physics::AllLayers, Q::UseGlobal, "Hidden", 9, {0, 0, -1}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, def, Q::UseGlobal, "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(got, std::string(c.expected) != "");
        // The overload that returns no hit must agree with the one that does, for misses as well.
        EXPECT_EQ(Physics::Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers), got);
        // After a miss there is no hit to compare.
        if (!got) continue;
        ASSERT_TRUE(hit.collider);
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_EQ(hit.transform(), hit.collider->transform());
        EXPECT_NEAR(hit.distance, c.distance, 3e-3f);
        ExpectNear(hit.normal, c.normal, 3e-3f);
        // The direction has to be normalised here: with {0, 0, 7} and a distance of 9 the point
        // would otherwise come out at z = 63.
        ExpectNear(hit.point, c.origin + c.direction.normalized() * c.distance, 3e-3f);
    }
}

TEST_F(Queries, RaycastAllSortsAndNonAllocKeepsTheNearest) {
    // Along x at z = 10 the near surfaces lie at -6, -1, 4 and 9.5, which makes 4, 9, 14 and 19.5
    // from x = -10. Left was created after the other three, so the expected order can come only
    // from distance.
    Ray ray({-10, 0, 10}, {1, 0, 0});
    auto all = Physics::RaycastAll(ray);
    // An ASSERT, because the loop below indexes arrays of four names and distances.
    ASSERT_EQ(all.size(), 4u);
    const char* names[] = {"Left", "Box", "Sphere", "Capsule"};
    const float distances[] = {4, 9, 14, 19.5f};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].collider->name(), names[i]);
        EXPECT_NEAR(all[i].distance, distances[i], 3e-3f);
    }
    std::array<RaycastHit, 2> buffer;
    // Four colliders lie on the ray but the buffer holds two: the count is what was written, and
    // the nearest must survive.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, buffer), 2);
    EXPECT_EQ(buffer[0].collider->name(), "Left");
    EXPECT_EQ(buffer[1].collider->name(), "Box");
    std::array<RaycastHit, 16> roomy;
    // The limit of 15 lies between the sphere at 14 and the capsule at 19.5, so three hits remain
    // though the buffer has room.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray.origin, ray.direction, roomy, 15), 3);
}

TEST_F(Queries, SphereCastsReportFirstContactAndStartingOverlaps) {
    RaycastHit hit;
    // A cast distance is how far the shape's centre travels: it stops at 10 - 1 - 0.5 = 8.5, while
    // the contact point lies on the target's surface at z = 9.
    ASSERT_TRUE(Physics::SphereCast({5, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Sphere");
    EXPECT_NEAR(hit.distance, 8.5f, 3e-3f);
    ExpectNear(hit.point, {5, 0, 9}, 3e-3f);
    ExpectNear(hit.normal, {0, 0, -1}, 3e-3f);

    ASSERT_TRUE(Physics::SphereCast(Ray({0, 0, 0}, {0, 0, 1}), 0.5f, hit, Mathf::Infinity, Physics::DefaultRaycastLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Box");
    EXPECT_NEAR(hit.distance, 8.5f, 3e-3f);
    // The same cast needs 8.5 to touch the box, so a limit of 8 falls short.
    EXPECT_FALSE(Physics::SphereCast(Ray({0, 0, 0}, {0, 0, 1}), 0.5f, 8, Physics::DefaultRaycastLayers,
                                     QueryTriggerInteraction::Ignore));

    // Starting inside: distance 0, the zero point, the reversed direction.
    std::array<RaycastHit, 4> hits;
    // From the box's centre along x, the sphere is met after 5 - 1 - 0.5 = 3.5 and the capsule
    // after 10 - 0.5 - 0.5 = 9. Unlike a ray, which misses a box it starts in, the cast reports
    // the starting overlap.
    int n = Physics::SphereCastNonAlloc({0, 0, 10}, 0.5f, {1, 0, 0}, hits, 20);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[0].collider->name(), "Box");
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, Vector3::zero);
    ExpectNear(hits[0].normal, {-1, 0, 0}, 1e-6f);
    EXPECT_EQ(hits[1].collider->name(), "Sphere");
    EXPECT_NEAR(hits[1].distance, 3.5f, 3e-3f);
    EXPECT_EQ(hits[2].collider->name(), "Capsule");
    EXPECT_NEAR(hits[2].distance, 9.0f, 3e-3f);
    // A zero direction reports only what the sphere starts in.
    EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 10}, 0.5f, Vector3::zero, hits, 0), 1);

    // The upright capsule's middle part meets the sphere's nearest point at z = 9, so its centre
    // stops 0.25 short, at 8.75.
    ASSERT_TRUE(Physics::CapsuleCast({5, -0.5f, 0}, {5, 0.5f, 0}, 0.25f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Sphere");
    EXPECT_NEAR(hit.distance, 8.75f, 3e-3f);
    // Half extents of 0.5 coming from z = 20 stop at the box's far face, z = 11: 20 - 11 - 0.5 =
    // 8.5.
    ASSERT_TRUE(Physics::BoxCast({0, 0, 20}, {0.5f, 0.5f, 0.5f}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.collider->name(), "Box");
    EXPECT_NEAR(hit.distance, 8.5f, 3e-3f);
}

TEST_F(Queries, OverlapsFindTouchingCollidersInIdOrder) {
    // Joins names with commas in the order returned, so the comparisons below check the order as
    // well as the set.
    auto names = [](const std::vector<Collider*>& cs) {
        std::string s;
        for (auto* c : cs) s += (s.empty() ? "" : ",") + c->name();
        return s;
    };
    // The box's face is at z = 9: a radius of 0.6 reaches 9.1 and touches, one of 0.4 ends at 8.9.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 8.5f}, 0.6f)), "Box");
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 8.5f}, 0.4f)), "");
    EXPECT_EQ(names(Physics::OverlapCapsule({4, 0, 10}, {11, 0, 10}, 0.2f)), "Sphere,Capsule");
    // The longer capsule would touch Left as well; the mask without layer 8 takes it out.
    EXPECT_EQ(names(Physics::OverlapCapsule({-6, 0, 10}, {11, 0, 10}, 0.2f, ~(1 << 8))), "Box,Sphere,Capsule");
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 5}, {0.1f, 0.1f, 0.1f})), "Slab");
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 5}, {0.1f, 0.1f, 0.1f}, Quaternion::identity, Physics::AllLayers,
                                        QueryTriggerInteraction::Ignore)),
              "");
    // A box turned 45 degrees reaches corners an axis-aligned one would not.
    EXPECT_EQ(names(Physics::OverlapBox({2.3f, 0, 10}, {1, 1, 1}, Quaternion::Euler(0, 45, 0))), "Box");
    // Unturned, the shape ends at 2.3 - 1 = 1.3, clear of the box's side at x = 1. Turned, its
    // corner reaches 2.3 - 1.414 = 0.886, which is inside.
    EXPECT_EQ(names(Physics::OverlapBox({2.3f, 0, 10}, {1, 1, 1})), "");

    std::array<Collider*, 1> one{};
    // Two colliders match but the span holds one, so the count is 1 and the first by id, the
    // sphere, is kept.
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({4, 0, 10}, {11, 0, 10}, 0.2f, one), 1);
    EXPECT_EQ(one[0], sphere);

    // Triggers only (a character looking for the volumes it stands in).
    QueryFilter volumes;
    volumes.layerMask = Physics::AllLayers;
    volumes.triggers = QueryTriggerInteraction::Collide;
    std::vector<Collider*> found;
    const auto through = QueryShape::Capsule({0, 0, 4}, {0, 0, 11}, 0.2f);
    // `found` is handed in again for each query without being emptied, so the names match only if
    // Overlap replaces the old contents.
    PhysicsWorld::Current().Overlap(through, volumes, found);
    EXPECT_EQ(names(found), "Box,Slab");
    volumes.triggersOnly = true;
    PhysicsWorld::Current().Overlap(through, volumes, found);
    EXPECT_EQ(names(found), "Slab");
    // triggersOnly leaves nothing but triggers and Ignore removes those, so the two together must
    // find nothing.
    volumes.triggers = QueryTriggerInteraction::Ignore;
    PhysicsWorld::Current().Overlap(through, volumes, found);
    EXPECT_EQ(names(found), "");

    // The floor is at y = -2, 0.5 below the centre: a radius of 0.6 touches it and 0.4 does not.
    EXPECT_TRUE(Physics::CheckSphere({20, -1.5f, 20}, 0.6f));
    EXPECT_FALSE(Physics::CheckSphere({20, -1.5f, 20}, 0.4f));
    // The lower end reaches 1.7 - 0.3 = 1.4, just below the capsule's top at 1.5.
    EXPECT_TRUE(Physics::CheckCapsule({10, 3, 10}, {10, 1.7f, 10}, 0.3f));
    // Hidden is on layer 2, which the default mask leaves out, so it shows up only with AllLayers.
    EXPECT_FALSE(Physics::CheckBox({0, 0, -10}, {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(Physics::CheckBox({0, 0, -10}, {0.5f, 0.5f, 0.5f}, Quaternion::identity, Physics::AllLayers));
}

TEST_F(Queries, DisabledMovedAndScaledCollidersAreSeenAsTheyAre) {
    // No sync or frame follows: disabling has to show in the very next query. Triggers are ignored
    // because the slab would otherwise be hit first.
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Mathf::Infinity, Physics::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore));
    box->SetEnabled(true);

    // A move shows once transforms are synced (each frame, or when asked).
    box->transform()->SetPosition({0, 0, 30});
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    // The near face moved with the box to 30 - 1 = 29.
    EXPECT_NEAR(hit.distance, 29, 3e-3f);

    // A z scale of 4 makes the half depth 4, so the near face is at 30 - 4 = 26. This time the
    // frame brings the change to the queries.
    box->transform()->SetLocalScale({1, 1, 4});
    Frame();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.distance, 26, 3e-3f);

    // Deactivating the object and destroying the slab must both take effect without a frame. The
    // final ray includes triggers, so it would still meet the slab if that were left.
    box->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    Object::DestroyImmediate(slab->gameObject());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100));
}

TEST_F(Queries, RayAgainstOneColliderIgnoresTheRest) {
    RaycastHit hit;
    // The slab stands in front of the box at 4.75, yet the box's own Raycast reports 9: other
    // colliders do not block it.
    ASSERT_TRUE(box->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
    EXPECT_EQ(hit.collider.Get(), box);
    EXPECT_NEAR(hit.distance, 9, 3e-3f);
    EXPECT_FALSE(box->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 8.9f));
    // The ray runs along x = 0 while the sphere spans x from 4 to 6, so it misses even though the
    // ray would hit other colliders.
    EXPECT_FALSE(sphere->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
    ASSERT_TRUE(slab->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 10)); // triggers too
    EXPECT_NEAR(hit.distance, 4.75f, 3e-3f);
    ASSERT_TRUE(floor->Raycast(Ray({3, 1, 4}, {0, -1, 0}), hit, 10));
    EXPECT_NEAR(hit.distance, 3, 3e-3f);
    // The ray is aimed straight at the sphere, so the miss is due to its being disabled.
    sphere->SetEnabled(false);
    EXPECT_FALSE(sphere->Raycast(Ray({5, 0, 0}, {0, 0, 1}), hit, 100));
}

TEST_F(Queries, ClosestPointsAndBounds) {
    struct Case {
        Collider* collider;
        Vector3 from, expected;
    };
    // A point inside a solid collider comes back unchanged, as in the third case. The floor has an
    // edge: x = 60 is brought back to 50.
    const Case cases[] = {
        {box, {0, 0, 0}, {0, 0, 9}},        {box, {3, 3, 10}, {1, 1, 10}},
        {box, {0.2f, 0, 10}, {0.2f, 0, 10}}, {sphere, {5, 0, 0}, {5, 0, 9}},
        {capsule, {10, 5, 10}, {10, 1.5f, 10}}, {capsule, {12, 0, 10}, {10.5f, 0, 10}},
        {floor, {3, 1, 4}, {3, -2, 4}},     {floor, {60, -2, 0}, {50, -2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collider->name());
        ExpectNear(c.collider->ClosestPoint(c.from), c.expected, 1e-4f);
    }

    box->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    // Turned by 45 degrees about y, the box points an edge along x at a distance of sqrt(1 + 1) =
    // 1.414. ClosestPoint and bounds follow the new rotation here without a sync.
    ExpectNear(box->ClosestPoint({5, 0, 10}), {std::sqrt(2.0f), 0, 10}, 1e-4f);
    ExpectNear(box->bounds().extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, 1e-4f);
    // Uses the position and rotation passed in, not the box's own, which is turned and stands at z
    // = 10. With no rotation the side is at x = 1.
    ExpectNear(Physics::ClosestPoint({5, 0, 0}, box, {0, 0, 0}, Quaternion::identity), {1, 0, 0}, 1e-4f);

    sphere->transform()->SetLocalScale({1, 3, 2});
    // A sphere stays round under uneven scale and takes the largest factor: 1 * max(1, 3, 2) = 3
    // on each axis.
    ExpectNear(sphere->bounds().extents, {3, 3, 3}, 1e-4f);
    ExpectNear(capsule->bounds().min(), {9.5f, -1.5f, 9.5f}, 1e-4f);
    ExpectNear(capsule->bounds().max(), {10.5f, 1.5f, 10.5f}, 1e-4f);
    // The end points are the centres of the caps, not the tips: 1.5 - 0.5 = 1 above and below the
    // middle.
    auto [top, bottom] = capsule->GetWorldEndPoints();
    ExpectNear(top, {10, 1, 10}, 1e-5f);
    ExpectNear(bottom, {10, -1, 10}, 1e-5f);
    ExpectNear(floor->bounds().min(), {-50, -2, -50}, 1e-4f);
}

TEST_F(Queries, PenetrationBetweenPlacedColliders) {
    Vector3 dir;
    float distance = 0;
    // Both poses are arguments, so where the colliders stand in the scene does not matter. The
    // sphere's front is at z = 1 and the box's face at 1.5 - 1 = 0.5, an overlap of 0.5; `dir` is
    // the way to push the first collider out, here towards -z.
    ASSERT_TRUE(Physics::ComputePenetration(sphere, {0, 0, 0}, Quaternion::identity, box, {0, 0, 1.5f},
                                            Quaternion::identity, dir, distance));
    ExpectNear(dir, {0, 0, -1}, 1e-3f);
    EXPECT_NEAR(distance, 0.5f, 2e-3f);
    // One unit further back, the sphere ends at z = 0, half a unit before the face. `distance`
    // still held about 0.5 from the call above, so the check for 0 shows that a miss resets it.
    EXPECT_FALSE(Physics::ComputePenetration(sphere, {0, 0, -1}, Quaternion::identity, box, {0, 0, 1.5f},
                                             Quaternion::identity, dir, distance));
    EXPECT_EQ(distance, 0.0f);
}

// A kinematic body that detects no collisions is found by queries where its transform puts it,
// as one that detects them is: moved by its transform, by MovePosition (at once, before the
// step), through a child collider of its compound, and skipped by masks and by the filter that
// leaves such bodies out.
TEST_F(Queries, ABodyThatDetectsNoCollisionsIsFoundWhereItIs) {
    // Indexed by `detects`: element 0 is the body that detects none, element 1 the one that does.
    Vector3 moveVelocity[2];
    for (bool detects : {true, false}) {
        SCOPED_TRACE(detects ? "detects collisions" : "detects none");
        auto* root = Box(detects ? "Detecting" : "Quiet", {30, 0, 20}, {1, 1, 1}, 8);
        auto* rb = Body(root, true);
        rb->SetDetectCollisions(detects);
        auto* arm = Sphere("Arm", {0, 0, 0}, 0.25f, 8);
        arm->transform()->SetParent(root->transform(), false);
        arm->transform()->SetLocalPosition({0, 2, 0});
        Frame();
        RaycastHit hit;
        // The cube's near face is at 20 - 0.5 = 19.5. The sphere cast below, at the arm's height,
        // stops at 20 - 0.25 - 0.1 = 19.65.
        ASSERT_TRUE(Physics::Raycast({30, 0, 0}, {0, 0, 1}, hit, 100));
        EXPECT_EQ(hit.collider.Get(), root);
        EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
        ASSERT_TRUE(Physics::SphereCast({30, 2, 0}, 0.1f, {0, 0, 1}, hit, 100));
        EXPECT_EQ(hit.collider.Get(), arm);
        EXPECT_NEAR(hit.distance, 19.65f, 3e-3f);

        root->transform()->SetPosition({30, 0, 40});
        Frame();
        // The old place has to be empty, or the body would be found twice.
        EXPECT_TRUE(Physics::OverlapSphere({30, 0, 20}, 0.6f).empty());
        EXPECT_EQ(Physics::OverlapSphere({30, 0, 40}, 0.1f), std::vector<Collider*>{root});
        ASSERT_TRUE(Physics::Raycast({30, 0, 0}, {0, 0, 1}, hit, 100));
        EXPECT_NEAR(hit.distance, 39.5f, 1e-3f);
        arm->transform()->SetLocalPosition({0, 3, 0}); // a part moved within its body
        Frame();
        // At y = 2 the cast reaches up to 2.1 while the raised arm begins at 2.75 and the root
        // ends at 0.5, so it passes between them.
        EXPECT_FALSE(Physics::SphereCast({30, 2, 0}, 0.1f, {0, 0, 1}, hit, 100));
        ASSERT_TRUE(Physics::SphereCast({30, 3, 0}, 0.1f, {0, 0, 1}, hit, 100));
        EXPECT_EQ(hit.collider.Get(), arm);
        EXPECT_NEAR(hit.distance, 39.65f, 3e-3f);

        rb->MovePosition({30, 0, 60});
        // Queried before the frame on purpose: the near face is already reported at 60 - 0.5 =
        // 59.5. After the frame the transform has to agree.
        ASSERT_TRUE(Physics::Raycast({30, 0, 0}, {0, 0, 1}, hit, 100));
        EXPECT_NEAR(hit.distance, 59.5f, 1e-3f);
        Frame();
        EXPECT_NEAR(root->transform()->position().z, 60, 1e-4f);
        // Read after the frame that carried out the move. Both bodies made the same 20 unit move,
        // so the velocities are compared once the loop has filled both elements.
        moveVelocity[detects] = rb->velocity();

        EXPECT_FALSE(Physics::Raycast({30, 0, 0}, {0, 0, 1}, 100, ~(1 << 8)));
        QueryFilter skipQuiet;
        skipQuiet.ignoreBodiesWithoutCollisions = true;
        // Sent to the world itself because the filter is passed as an object; the null argument
        // asks for no hit details.
        EXPECT_EQ(PhysicsWorld::Current().Raycast({30, 0, 0}, {0, 0, 1}, 100, skipQuiet, nullptr), detects);
        Object::DestroyImmediate(root->gameObject());
        // Destroying the root takes its child arm along, leaving the place empty for the next
        // pass.
        EXPECT_FALSE(Physics::Raycast({30, 0, 0}, {0, 0, 1}, 100));
    }
    EXPECT_GT(moveVelocity[true].z, 1.0f);
    ExpectNear(moveVelocity[false], moveVelocity[true], 1e-3f);
}

TEST_F(Queries, WorldsDoNotSeeEachOther) {
    World other("other");
    {
        // While the scope lives, the static Physics calls and GameObject::Create work on `other`.
        // It ends before the last raycast, which must therefore find the fixture's slab again and
        // not Elsewhere, which would be nearer at z = 2.
        World::Scope s(other);
        EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
        auto* go = GameObject::Create("Elsewhere");
        go->transform()->SetPosition({0, 0, 2});
        go->AddComponent<BoxCollider>();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.collider->name(), "Elsewhere");
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Slab");
    other.Shutdown();
}

// A static collider under a turned, stretched parent, with a centre of its own, is placed in
// the world where its transform and centre put it: taken into the broadphase at once or still
// waiting in the intake queue.
TEST_F(PhysicsFixture, AStaticColliderIsPlacedByItsCentreRotationAndScaleUpTheChain) {
    const struct {
        const char* name;
        bool sphere;
        bool waiting; // registered after the frame's intake budget is spent
    } cases[] = {{"box", false, false}, {"sphere", true, false}, {"waiting box", false, true}, {"waiting sphere", true, true}};
    auto& physics = PhysicsWorld::Get(world);
    float x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases stand 50 apart, so the rays of one do not meet the colliders of another.
        x += 50;
        // With a budget of 1 the extra box uses up the intake, so the collider under test stays
        // queued. It lies at y = -50, out of reach of rays that start about 10 above a centre near
        // y = 100 and run 20 down.
        physics.SetIntakeBudget(c.waiting ? 1 : 0);
        if (c.waiting) Box(std::string("first ") + c.name, {x, -50, 0}, {1, 1, 1});
        auto* frame = GameObject::Create(std::string("frame ") + c.name);
        frame->transform()->SetPosition({x, 100, 0});
        frame->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        // Uneven scale with a quarter turn mixes up the axes: the unit box becomes 2 by 1 by 3 and
        // then has its long side along x, extents 1.5, 0.5 and 1. The sphere takes the largest
        // factor, 0.25 * 3 = 0.75.
        frame->transform()->SetLocalScale({2, 1, 3});
        auto* go = GameObject::Create(c.name);
        go->transform()->SetParent(frame->transform(), false);
        go->transform()->SetLocalPosition({0.5f, 0, 1});
        Collider* collider = nullptr;
        if (c.sphere) {
            auto* s = go->AddComponent<SphereCollider>();
            s->SetRadius(0.25f);
            s->SetCenter({0.5f, 0.5f, -0.5f});
            collider = s;
        } else {
            auto* b = go->AddComponent<BoxCollider>();
            b->SetSize({1, 1, 1});
            b->SetCenter({1, 0.5f, -0.5f});
            collider = b;
        }
        // Confirms that the case really tests the state it is meant for, before any query runs.
        EXPECT_EQ(physics.pendingIntake() > 0, c.waiting);
        const Vector3 centre = collider->worldCenter();
        const Bounds bounds = collider->bounds();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(centre + Vector3(0, 10, 0), Vector3::down, hit, 20));
        EXPECT_EQ(hit.collider.Get(), collider);
        EXPECT_NEAR(hit.point.y, bounds.max().y, 1e-3f);
        // Just inside and just outside each side, straight down.
        for (const Vector3 side : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)}) {
            // Scaling by the unit side vector keeps one axis of the extents. For the box towards
            // +x that is 1.5, so the rays go down at 1.48, which must hit, and at 1.52, which must
            // miss.
            const Vector3 reach = Vector3::Scale(side, bounds.extents);
            const Vector3 step = side * 0.02f;
            Collider* in = Physics::Raycast(centre + reach - step + Vector3(0, 10, 0), Vector3::down, hit, 20)
                               ? hit.collider.Get()
                               : nullptr;
            EXPECT_EQ(in, collider) << "inside towards " << side.x << "," << side.z;
            EXPECT_FALSE(Physics::Raycast(centre + reach + step + Vector3(0, 10, 0), Vector3::down, 20))
                << "outside towards " << side.x << "," << side.z;
        }
        // A frame passes between cases, so the next one does not start on an intake budget that is
        // already used.
        Frame();
    }
}
