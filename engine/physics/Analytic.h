#pragma once
// Internal to engine_physics: exact tests between primitives, used before Bullet's general
// convex machinery (which is slower and a little off on curved shapes). Shapes are in the
// frame of the collider geometry (ScaledGeometry); "segment" queries are spheres (a == b)
// and capsules around a segment.
#include "engine/math/Vector3.h"
#include "engine/physics/BulletInternal.h"

#include <vector>

namespace engine::physics {

// Whether the geometry is a box, sphere or capsule (the kinds these tests handle).
inline bool IsPrimitive(const ScaledGeometry& g) {
    return g.kind == ColliderShape::Kind::Box || g.kind == ColliderShape::Kind::Sphere ||
           g.kind == ColliderShape::Kind::Capsule;
}

// Nearest points of segment ab (local frame) and the geometry: the distance between them
// (0 when the segment touches or enters the shape), the point on the shape and on the segment.
float SegmentDistance(const ScaledGeometry& g, Vector3 a, Vector3 b, Vector3& onShape, Vector3& onSegment);

// A ray (unit direction) against the geometry grown by `inflate` (a sphere cast): distance and
// the outward normal at the hit. False on a miss or when the ray starts inside.
bool InflatedRay(const ScaledGeometry& g, float inflate, Vector3 origin, Vector3 direction, float maxDistance,
                 float& distance, Vector3& normal);

// Nearest point of triangle abc to p.
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

// Nearest points of segment ab and triangle pqr (the distance, 0 when they touch or cross).
float SegmentTriangleDistance(Vector3 a, Vector3 b, Vector3 p, Vector3 q, Vector3 r, Vector3& onTriangle,
                              Vector3& onSegment);

struct TriangleContact {
    Vector3 onTriangle;
    Vector3 onSegment;
    float distance; // of the segment (the core), before the radius
};
// The triangles of a concave mesh shape within `reach` of segment ab (shape frame), one contact each.
void MeshSegmentContacts(const btCollisionShape* meshShape, Vector3 a, Vector3 b, float reach,
                         std::vector<TriangleContact>& out);

} // namespace engine::physics
