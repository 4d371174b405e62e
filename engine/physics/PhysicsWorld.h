#pragma once
// One peer's physics: the colliders and bodies of one engine World, simulated in its fixed step.
// Each fixed step (after the behaviours' FixedUpdate): pre-simulation handlers run (character
// controllers move), moved transforms are synced into the simulation, the simulation advances by
// the fixed delta, dynamic bodies write their pose back to their transforms, then trigger and
// collision messages go out (PhysicsMessages.h).
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/base/WorldSystem.h"
#include "engine/physics/RaycastHit.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine {
class World;
}

namespace engine::physics {

class Collider;
class Joint;
class Rigidbody;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Which colliders a query considers.
struct QueryFilter {
    int layerMask = ~(1 << 2);
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    // Colliders the query skips (a character's own colliders).
    std::span<Collider* const> ignore;
    // Skip colliders of non-kinematic bodies (a character lets the simulation push those).
    bool ignoreDynamicBodies = false;
    // Skip colliders of bodies that detect no collisions (an animated ragdoll's bones), as
    // the simulation's own contacts do.
    bool ignoreBodiesWithoutCollisions = false;
    // Find trigger colliders only (a character looking for the volumes it is in).
    bool triggersOnly = false;
    // The layer of what queries (a character's capsule), or -1: skip colliders that exclude
    // it, as the simulation's own contacts do.
    int queryLayer = -1;
};

// A query volume in world space.
struct QueryShape {
    enum class Kind { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    Vector3 point0;           // sphere centre, capsule end-sphere centre, box centre
    Vector3 point1;           // the capsule's other end-sphere centre
    float radius = 0;         // sphere, capsule
    Vector3 halfExtents;      // box
    Quaternion orientation = Quaternion::identity; // box

    static QueryShape Sphere(Vector3 center, float radius) { return {Kind::Sphere, center, center, radius, {}, Quaternion::identity}; }
    static QueryShape Capsule(Vector3 p0, Vector3 p1, float radius) { return {Kind::Capsule, p0, p1, radius, {}, Quaternion::identity}; }
    static QueryShape Box(Vector3 center, Vector3 halfExtents, Quaternion orientation) {
        return {Kind::Box, center, center, 0, halfExtents, orientation};
    }
};

// A contact between a query volume and a collider: the point on the collider, the normal from
// the collider towards the volume, and the distance (negative while they overlap).
struct ShapeContact {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

class PhysicsWorld final : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world's physics, added on first use. Installing it when the world is made (before its
    // first frame) keeps the system list from changing during a frame.
    static PhysicsWorld& Get(World& world);
    static PhysicsWorld* Find(World& world);
    // The physics of the current world; raises InvalidOperationException without a current world.
    static PhysicsWorld& Current();

    Vector3 gravity() const;
    void SetGravity(Vector3 value);
    // Whether queries that say UseGlobal see trigger colliders (default true).
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool value);
    // Sync moved transforms before every query, not only once per fixed step and frame.
    bool autoSyncTransforms() const;
    void SetAutoSyncTransforms(bool value);

    // Which layers collide, for contacts and triggers alike; queries filter by their own masks.
    // A new physics world starts with the project's matrix (LayerSettings.h).
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // Lasts until changed or until either collider is destroyed.
    void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;
    // The combined test used by the simulation and the messages.
    bool CanCollide(const Collider* a, const Collider* b) const;

    // Queries. Hits come sorted by distance; buffers keep the nearest ones.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter, RaycastHit* hit);
    void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                    std::vector<RaycastHit>& hits);
    bool Sweep(const QueryShape& shape, Vector3 direction, float maxDistance, const QueryFilter& filter, RaycastHit* hit);
    void SweepAll(const QueryShape& shape, Vector3 direction, float maxDistance, const QueryFilter& filter,
                  std::vector<RaycastHit>& hits);
    // Colliders overlapping the volume (touching counts), ordered by instance id.
    void Overlap(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& colliders);
    bool CheckOverlap(const QueryShape& shape, const QueryFilter& filter);
    // Contacts closer than maxDistance (0: overlaps only), deepest first.
    void Contacts(const QueryShape& shape, float maxDistance, const QueryFilter& filter, std::vector<ShapeContact>& contacts);
    // Penetration of two colliders placed at the given poses: the direction to move `a` and how far.
    bool ComputePenetration(const Collider* a, Vector3 positionA, Quaternion rotationA, const Collider* b,
                            Vector3 positionB, Quaternion rotationB, Vector3& direction, float& distance);

    // Static colliders (no body) join the broadphase at most this many a frame (0: no limit),
    // so a scene waking thousands at once spreads that work over frames. Waiting ones are
    // still seen: queries test them, and each step first takes in those within reach of a
    // moving body or trigger, so contacts, messages and query results are those of taking
    // every one in at once.
    void SetIntakeBudget(int collidersPerFrame);
    int intakeBudget() const;
    // Static colliders registered and not yet in the broadphase.
    int pendingIntake() const;

    // Brings the simulation up to date with moved transforms and changed colliders.
    void SyncTransforms();
    // One simulation step of `dt` seconds (what FixedStep does with the fixed delta).
    void Simulate(float dt);
    int stepCount() const;

    // Work that must happen in each fixed step before the simulation (character controllers).
    // Handlers run in registration order; the id removes one.
    int AddPreSimulationHandler(std::function<void(float dt)> handler);
    void RemovePreSimulationHandler(int id);

    // Registration, called by the components.
    void Register(Collider* collider);
    void Unregister(Collider* collider, bool sendExits);
    void ColliderChanged(Collider* collider);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    void BodyChanged(Rigidbody* body);
    void Register(Joint* joint);
    void Unregister(Joint* joint);
    // Rebuilds the joint's constraint at the next sync; `resetRest` forgets its rest pose.
    void JointChanged(Joint* joint, bool resetRest);

    void FixedStep() override;
    void EndOfFrame() override; // frames without a fixed step still take in their budget
    void Shutdown() override;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::physics
