#pragma once
// Moves an upright capsule through one physics world: sub-steps short enough not to tunnel,
// pushes out of what it overlaps (walkable ground straight up, so standing on a slope does not
// slide), slides along walls, climbs steps up to a height, snaps down to ground it was standing
// on, and reports the ground below.
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsWorld.h"

#include <vector>

namespace engine::kcc {

struct MoveSettings {
    float radius = 0.35f;
    float height = 1.8f;
    float maxGroundAngle = 60.0f; // degrees; steeper is a wall
    float stepHeight = 0.5f;
    float snapDistance = 0.25f;
    float groundCheckDistance = 0.05f;
    physics::QueryFilter filter;
};

struct GroundInfo {
    bool found = false;
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector3 position;
    float distance = 0;
};

struct MoveResult {
    Vector3 position;
    bool steppedUp = false;
    bool snapped = false;
    GroundInfo ground;
    // Surfaces pushed against (normals towards the capsule), ground excluded.
    std::vector<Vector3> blockingNormals;
};

class CharacterMover {
public:
    CharacterMover(physics::PhysicsWorld& world, const MoveSettings& settings);

    // `wasGrounded` allows steps and ground snapping; `canSnap` is false while rising or jumping.
    MoveResult Move(Vector3 from, Vector3 displacement, bool wasGrounded, bool canSnap);
    // Pushes the capsule at `position` out of what it overlaps.
    Vector3 Depenetrate(Vector3 position, std::vector<Vector3>* blocking, bool* touchedGround);
    GroundInfo ProbeGround(Vector3 position);

private:
    physics::QueryShape CapsuleAt(Vector3 base, float inset) const;
    bool Walkable(Vector3 normal) const;
    // Free distance the capsule can travel from `base` along `dir`, at most `distance`.
    float FreeDistance(Vector3 base, Vector3 dir, float distance, Vector3* hitNormal);
    bool TryStep(Vector3 from, Vector3 horizontal, Vector3& result);

    physics::PhysicsWorld& world_;
    MoveSettings s_;
    float cosGround_;
    std::vector<physics::ShapeContact> contacts_;
};

} // namespace engine::kcc
