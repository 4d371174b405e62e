/*
 * Sets up the physics world and a floor before each test body runs, then lets tests add colliders
 * and controllers and advance them frame by frame. Box and Character hand back raw component
 * pointers, which Walk and the tests use to drive or inspect them.
 */
#pragma once
// A world with a floor (top at y = 0) and helpers to place characters, boxes and volumes.
#include "engine/core/GameObject.h"
#include "engine/kcc/CharacterController.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/kcc/LocalProcessor.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

namespace kcc_test {

using namespace engine;
using namespace engine::physics;
using namespace engine::kcc;

class KccFixture : public testkit::WorldFixture {
protected:
    KccFixture() {
        PhysicsWorld::Get(world);
        // Centre -0.5 plus half the height of 1 puts the top at 0; the floor spans -50 to 50 in x
        // and z.
        floor = Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    }

    BoxCollider* Box(const std::string& name, Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity,
                     bool trigger = false) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPositionAndRotation(center, rotation);
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    CharacterController* Character(Vector3 base, const std::string& name = "Ape") {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(base);
        return go->AddComponent<CharacterController>();
    }
    // Runs ticks (one fixed step per frame) while feeding the same input.
    void Walk(CharacterController* c, Vector3 input, int ticks) {
        // Input is set again before each frame; 50 ticks of 0.02 s make one second of walking.
        for (int i = 0; i < ticks; ++i) {
            c->SetInputDirection(input);
            Frame(0.02f);
        }
    }

    BoxCollider* floor = nullptr;
};

// Compares each axis on its own, so a diagonal error may exceed the tolerance in length.
inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace kcc_test
