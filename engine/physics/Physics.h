/*
 * Declares a static front door to the physics of a scene: rays and swept shapes, overlap and
 * occupancy tests, pose-based geometry questions, and collision filters between colliders or
 * layers. The class holds no data besides constants, so a changed setting or filter belongs to the
 * world and is seen by other callers too. Each scene query narrows its candidates by a layer bit
 * mask and a trigger option, both defaulted. Casts answer with a bool, a vector of hits, or a
 * count plus a caller-owned span. Parameter order differs between the families, so arguments
 * passed by position need care.
 */
#pragma once
// Queries and settings of the current world's physics (PhysicsWorld::Current()). Default masks:
// casts see every layer but "Ignore Raycast", overlaps see all layers. Non-allocating forms fill
// the caller's buffer with the nearest results (overlaps: lowest instance ids) and return the count.
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/math/Ray.h"
#include "engine/physics/RaycastHit.h"

#include <span>
#include <vector>

namespace engine::physics {

// Declared by name only: the signatures below use Collider through pointers. Code that looks
// inside a returned collider has to include its definition.
class Collider;

class Physics {
public:
    // A mask, not a layer number: 1 << 2 is 4, the bit of layer 2. Masks combine with |, so (1 <<
    // 0) | (1 << 3) = 9 selects layers 0 and 3.
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    // Inverting 4 leaves the other 31 bits set, which is -5 as an int. Layer 2 then tests as -5 &
    // 4 = 0 and layer 3 as -5 & 8 = 8.
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    // All 32 bits set, -1 as an int, so layer 2 is included here.
    static constexpr int AllLayers = ~0;
    using QTI = QueryTriggerInteraction;
    static constexpr float Inf = Mathf::Infinity;

    static Vector3 gravity();
    static void SetGravity(Vector3 value);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool value);
    static void SyncTransforms();

    // The third argument is the distance, not the mask. An int converts to float silently, so
    // Raycast(origin, direction, 8) asks for a ray of length 8 with the default mask; to select
    // layer 3 the distance must be written too, as in Raycast(origin, direction, Inf, 8).
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                        QTI triggers = QTI::UseGlobal);
    // Test the result before reading hitInfo: the declaration promises nothing about its content
    // after a miss.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = Inf,
                        int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                        QTI triggers = QTI::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                        QTI triggers = QTI::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Inf,
                                              int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                                              QTI triggers = QTI::UseGlobal);
    // The span carries its own length, so no size is passed. A count equal to results.size() can
    // mean an exact fit or that further hits were left out.
    static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results, float maxDistance = Inf,
                               int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Inf,
                               int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    // The end points fix the length, so there is no maxDistance and the mask moves up to third
    // place: Linecast(start, end, 8) selects layer 3. The second argument is a point, not a
    // direction.
    static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo, int layerMask = DefaultRaycastLayers,
                         QTI triggers = QTI::UseGlobal);

    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance = Inf,
                           int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    // The form without hitInfo exists only for a Ray; with a separate origin and direction the hit
    // is a required argument.
    static bool SphereCast(const Ray& ray, float radius, float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                           QTI triggers = QTI::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance = Inf,
                           int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance = Inf,
                                                 int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, std::span<RaycastHit> results,
                                  float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                                  QTI triggers = QTI::UseGlobal);
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hitInfo,
                            float maxDistance = Inf, int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float maxDistance = Inf, int layerMask = DefaultRaycastLayers,
                                                  QTI triggers = QTI::UseGlobal);
    static int CapsuleCastNonAlloc(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                   std::span<RaycastHit> results, float maxDistance = Inf,
                                   int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    // The orientation stands before maxDistance, so limiting the distance of an unrotated box
    // means passing Quaternion::identity explicitly. Extents are halves: a box of 2 by 4 by 6 is
    // (1, 2, 3).
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hitInfo,
                        Quaternion orientation = Quaternion::identity, float maxDistance = Inf,
                        int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);

    // The Check functions default to the cast mask, not the overlap mask. By default a collider on
    // layer 2 is outside the mask of CheckSphere but inside that of OverlapSphere, so pass the
    // same mask where the two have to agree.
    static bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers,
                            QTI triggers = QTI::UseGlobal);
    static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask = DefaultRaycastLayers,
                             QTI triggers = QTI::UseGlobal);
    static bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity,
                         int layerMask = DefaultRaycastLayers, QTI triggers = QTI::UseGlobal);
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                                QTI triggers = QTI::UseGlobal);
    static int OverlapSphereNonAlloc(Vector3 position, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers, QTI triggers = QTI::UseGlobal);
    static std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius, int layerMask = AllLayers,
                                                 QTI triggers = QTI::UseGlobal);
    static int OverlapCapsuleNonAlloc(Vector3 point0, Vector3 point1, float radius, std::span<Collider*> results,
                                      int layerMask = AllLayers, QTI triggers = QTI::UseGlobal);
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion orientation = Quaternion::identity, int layerMask = AllLayers,
                                             QTI triggers = QTI::UseGlobal);
    // The buffer comes before the orientation here, unlike the argument order of OverlapBox.
    static int OverlapBoxNonAlloc(Vector3 center, Vector3 halfExtents, std::span<Collider*> results,
                                  Quaternion orientation = Quaternion::identity, int layerMask = AllLayers,
                                  QTI triggers = QTI::UseGlobal);

    // How far and in which direction to move collider A, placed at its pose, out of B at its.
    static bool ComputePenetration(Collider* colliderA, Vector3 positionA, Quaternion rotationA, Collider* colliderB,
                                   Vector3 positionB, Quaternion rotationB, Vector3& direction, float& distance);
    // The collider's nearest point to `point` with the collider placed at the given pose.
    static Vector3 ClosestPoint(Vector3 point, Collider* collider, Vector3 position, Quaternion rotation);

    // A call with two arguments asks to ignore the pair; pass false to ask for the opposite.
    static void IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore = true);
    static bool GetIgnoreCollision(Collider* collider1, Collider* collider2);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Layers that `layer` collides with.
    static int GetLayerCollisionMask(int layer);
};

} // namespace engine::physics
