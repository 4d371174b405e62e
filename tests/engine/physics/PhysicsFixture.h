/*
 * Builds the world and the simple objects that the physics tests share. The shape helpers create a
 * named object, place it and return its collider; without a Rigidbody that collider is static, and
 * passing it to Body makes it part of a moving or kinematic body. ExpectNear compares vectors for
 * the tests.
 */
#pragma once
// A world with helpers to place simple colliders.
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/WorldFixture.h"

namespace physics_test {

using namespace engine;
using namespace engine::physics;

class PhysicsFixture : public testkit::WorldFixture {
protected:
    // Called for its effect, with the result dropped, before a helper can place a collider.
    PhysicsFixture() { PhysicsWorld::Get(world); }

    // Layer and position are set before the collider is added, so it starts out with both; size
    // and trigger flag follow on the component.
    BoxCollider* Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0, bool trigger = false) {
        auto* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(position);
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    SphereCollider* Sphere(const std::string& name, Vector3 position, float radius, int layer = 0, bool trigger = false) {
        auto* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(position);
        auto* c = go->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    // Direction 1 stands the capsule upright. The height includes both caps: with height 3 and
    // radius 0.5 it reaches 1.5 from its centre.
    CapsuleCollider* Capsule(const std::string& name, Vector3 position, float radius, float height, int direction = 1) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* c = go->AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        c->SetDirection(direction);
        return c;
    }
    // A ground plane of two triangles, `half` wide each way, facing up at height y.
    MeshCollider* Floor(const std::string& name, float y, float half) {
        // The index order decides which side is up. With half = 50, the first triangle's edges
        // from corner 0 are (0, 0, 100) and (100, 0, 100), whose cross product has y = +10000.
        // Reversed, the one-sided floor would face down.
        auto mesh = std::make_shared<CollisionMesh>(
            std::vector<Vector3>{{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}},
            std::vector<int>{0, 1, 2, 0, 2, 3}, name);
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition({0, y, 0});
        auto* c = go->AddComponent<MeshCollider>();
        c->SetSharedMesh(mesh);
        return c;
    }
    Rigidbody* Body(Collider* c, bool kinematic = false) {
        auto* rb = c->gameObject()->AddComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        return rb;
    }
};

// Tolerance applies per axis, so the distance between the points may be up to sqrt(3) times as
// large.
inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace physics_test
