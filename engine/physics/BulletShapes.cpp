// Collider geometry: scaling, Bullet shapes, nearest points, and the transform watch.
#include "engine/base/Exceptions.h"
#include "engine/physics/Analytic.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine::physics {

// ---- Mesh data and its Bullet cache ----

struct CollisionMesh::Cache {
    // Lets several threads ask for the cache at once: one of them builds it while the others wait.
    std::once_flag built;
    // Declared before the tree, so it is destroyed after it; the tree keeps a plain pointer to
    // this array, which itself only points into the mesh's vertex and index lists.
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> tree;
};

// The cache starts empty and is filled on first use. The checks read the members, since the
// parameters have been moved from by then.
CollisionMesh::CollisionMesh(std::vector<Vector3> vertices, std::vector<int> indices, std::string name)
    : name_(std::move(name)), vertices_(std::move(vertices)), indices_(std::move(indices)),
      cache_(std::make_unique<Cache>()) {
    if (indices_.size() % 3 != 0)
        throw ArgumentException("The index count of a mesh must be a multiple of 3.", "indices");
    // Bullet follows these indices without checking them, so a bad one has to be refused here.
    for (int i : indices_)
        if (i < 0 || i >= static_cast<int>(vertices_.size()))
            throw ArgumentException("Mesh index " + std::to_string(i) + " is outside the vertex list.", "indices");
    if (!vertices_.empty()) {
        // Starts from the first vertex, not from zero, so a mesh lying away from the origin does
        // not get bounds stretched to include it.
        Vector3 lo = vertices_[0], hi = vertices_[0];
        for (auto& v : vertices_) {
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        bounds_.SetMinMax(lo, hi);
    }
}

// Defined here because Cache is complete only in this file, which destroying the unique_ptr
// requires.
CollisionMesh::~CollisionMesh() = default;

// Builds the Bullet tree on the first call and returns the same one afterwards. For a mesh without
// triangles the tree stays null; BuildShape returns before reaching it because such geometry is
// marked empty.
CollisionMesh::Cache& CollisionMesh::cache() const {
    std::call_once(cache_->built, [this] {
        if (triangleCount() == 0) return;
        static_assert(sizeof(Vector3) == 3 * sizeof(float));
        // Bullet takes non-const pointers and refers to the data in place, so the vertex and index
        // lists must not be resized or moved while the cache exists. The cast also needs btScalar
        // to be float.
        auto* vertexBase = reinterpret_cast<btScalar*>(const_cast<Vector3*>(vertices_.data()));
        auto* indexBase = const_cast<int*>(indices_.data());
        cache_->triangles = std::make_unique<btTriangleIndexVertexArray>(
            triangleCount(), indexBase, 3 * static_cast<int>(sizeof(int)), static_cast<int>(vertices_.size()),
            vertexBase, static_cast<int>(sizeof(Vector3)));
        cache_->tree = std::make_unique<btBvhTriangleMeshShape>(cache_->triangles.get(), true, true);
    });
    return *cache_;
}

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// A tenth of the smallest half extent, at most 0.04, so thin boxes are not swallowed by their
// margin: a half extent of 0.2 gives 0.02, while 1 gives 0.1, cut to 0.04.
float BoxMargin(Vector3 half) {
    float smallest = std::min({half.x, half.y, half.z});
    return std::clamp(smallest * 0.1f, 0.0f, 0.04f);
}


} // namespace

// Scales sizes only. The shape's centre is not part of the result, so callers have to place the
// geometry themselves.
ScaledGeometry ScaleGeometry(const ColliderShape& shape, Vector3 s) {
    ScaledGeometry g;
    g.kind = shape.kind;
    Vector3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    switch (shape.kind) {
    case ColliderShape::Kind::Box:
        g.halfExtents = {std::fabs(shape.size.x) * a.x * 0.5f, std::fabs(shape.size.y) * a.y * 0.5f,
                         std::fabs(shape.size.z) * a.z * 0.5f};
        break;
    case ColliderShape::Kind::Sphere:
        // A sphere cannot become an ellipsoid, so the largest axis scale wins: radius 0.5 under
        // scale (1, 2, 3) gives 1.5.
        g.radius = std::fabs(shape.radius) * std::max({a.x, a.y, a.z});
        break;
    case ColliderShape::Kind::Capsule: {
        g.axis = std::clamp(shape.direction, 0, 2);
        float across = g.axis == 0 ? MaxAbs(s.y, s.z) : g.axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
        g.radius = std::fabs(shape.radius) * across;
        float height = std::fabs(shape.height) * a[g.axis];
        // Height includes both caps. Radius 0.5 and height 2 leave a half segment of 0.5; height
        // 0.8 would give -0.1, so it is held at 0 and the capsule becomes a sphere.
        g.halfSegment = std::max(0.0f, height * 0.5f - g.radius);
        break;
    }
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh:
        g.mesh = shape.mesh;
        // Keeps the sign, unlike the other kinds, so a negative scale mirrors the mesh.
        g.meshScale = s;
        g.convex = shape.kind == ColliderShape::Kind::ConvexMesh;
        g.empty = !shape.mesh || shape.mesh->triangleCount() == 0;
        break;
    }
    return g;
}

std::unique_ptr<btCollisionShape> BuildShape(const ScaledGeometry& g, bool forceConvex) {
    switch (g.kind) {
    case ColliderShape::Kind::Box: {
        // setMargin keeps the outer extents and rounds the edges by the margin.
        auto box = std::make_unique<btBoxShape>(ToBt(g.halfExtents));
        box->setMargin(BoxMargin(g.halfExtents));
        return box;
    }
    case ColliderShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(g.radius);
    case ColliderShape::Kind::Capsule:
        // Bullet measures a capsule's height between the cap centres, so the caps are left out
        // here.
        if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(g.radius, g.halfSegment * 2);
        if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, g.halfSegment * 2);
        return std::make_unique<btCapsuleShape>(g.radius, g.halfSegment * 2);
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh:
        if (g.empty) return nullptr;
        if (g.convex || forceConvex) {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update, which would otherwise run for each added
            // point; recalcLocalAabb then does it once.
            for (auto& v : g.mesh->vertices()) hull->addPoint(ToBt(Vector3::Scale(v, g.meshScale)), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.005f);
            return hull;
        }
        // Only a scaled wrapper around the mesh's shared tree, so differently scaled colliders
        // reuse one tree. The wrapper does not own the tree: the mesh must outlive the returned
        // shape.
        return std::make_unique<btScaledBvhTriangleMeshShape>(g.mesh->cache().tree.get(), ToBt(g.meshScale));
    }
    return nullptr;
}

// For solid kinds a point inside is its own nearest point. A concave mesh has no inside, so there
// the answer lies on a triangle. Empty geometry gives the point back.
Vector3 ClosestPointLocal(const ScaledGeometry& g, Vector3 p, const btCollisionShape* shape) {
    switch (g.kind) {
    case ColliderShape::Kind::Box:
        return Vector3::Min(Vector3::Max(p, -g.halfExtents), g.halfExtents);
    case ColliderShape::Kind::Sphere: {
        float d = p.magnitude();
        // The division is reached only when d exceeds the radius, so d cannot be zero there.
        return d <= g.radius ? p : p * (g.radius / d);
    }
    case ColliderShape::Kind::Capsule: {
        Vector3 onAxis;
        // Nearest point on the core segment; from there on the capsule is treated as a sphere
        // around that point.
        onAxis[g.axis] = std::clamp(p[g.axis], -g.halfSegment, g.halfSegment);
        Vector3 off = p - onAxis;
        float d = off.magnitude();
        return d <= g.radius ? p : onAxis + off * (g.radius / d);
    }
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
        if (g.empty) return p;
        if (g.convex && shape && shape->isConvex()) {
            // A sphere of radius 0 stands for the point, as GJK works on two convex shapes.
            btSphereShape point(0);
            btVoronoiSimplexSolver simplex;
            btGjkPairDetector gjk(&point, static_cast<const btConvexShape*>(shape), &simplex, nullptr);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(p));
            input.m_transformB = btTransform::getIdentity();
            btPointCollector out;
            gjk.getClosestPoints(input, out, nullptr);
            // No result or no positive distance means the point touches or is inside the hull.
            if (!out.m_hasResult || out.m_distance <= 0) return p;
            // Bullet reports the point on the second shape, and that shape has the identity pose,
            // so this is already in the shape's frame.
            return FromBt(out.m_pointInWorld);
        }
        // Concave: the nearest point of any triangle.
        auto& verts = g.mesh->vertices();
        auto& idx = g.mesh->indices();
        Vector3 best = p;
        float bestSq = Mathf::Infinity;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vector3 q = ClosestOnTriangle(p, Vector3::Scale(verts[idx[i]], g.meshScale),
                                          Vector3::Scale(verts[idx[i + 1]], g.meshScale),
                                          Vector3::Scale(verts[idx[i + 2]], g.meshScale));
            float sq = (q - p).sqrMagnitude();
            if (sq < bestSq) {
                bestSq = sq;
                best = q;
            }
        }
        return best;
    }
    }
    return p;
}

// Meshes, concave ones included, count as their scaled bounding box, which is an overestimate for
// most forms. The capsule is a cylinder plus the two caps, which make one full sphere.
float Volume(const ScaledGeometry& g) {
    constexpr float pi = 3.14159265f;
    switch (g.kind) {
    case ColliderShape::Kind::Box: return 8 * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    case ColliderShape::Kind::Sphere: return 4.0f / 3.0f * pi * g.radius * g.radius * g.radius;
    case ColliderShape::Kind::Capsule:
        return pi * g.radius * g.radius * (2 * g.halfSegment) + 4.0f / 3.0f * pi * g.radius * g.radius * g.radius;
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
        if (g.empty) return 0;
        Vector3 size = Vector3::Scale(g.mesh->bounds().size(), g.meshScale);
        return std::fabs(size.x * size.y * size.z);
    }
    }
    return 0;
}

void TransformWatch::Capture(const Transform* t) {
    chain_.clear();
    stamp_ = t ? t->hierarchyStamp() : 0;
    for (; t; t = t->parent()) chain_.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
}

int TransformWatch::Compare(const Transform* t) const {
    // The stamp alone is not enough: the first link must also be the same transform, or a watch
    // captured on another one could match.
    if (t && !chain_.empty() && chain_.front().transform == t && t->hierarchyStamp() == stamp_) return 0;
    const Transform* first = t;
    int result = 0;
    size_t i = 0;
    for (; t; t = t->parent(), ++i) {
        if (i >= chain_.size() || chain_[i].transform != t) return 2;
        const Link& l = chain_[i];
        Vector3 p = t->localPosition(), s = t->localScale();
        Quaternion r = t->localRotation();
        // Exact comparison without tolerance, so even the smallest move counts. The walk goes on
        // after a difference because a link further up may still show re-parenting, which outranks
        // a pose change.
        if (p.x != l.position.x || p.y != l.position.y || p.z != l.position.z || r.x != l.rotation.x ||
            r.y != l.rotation.y || r.z != l.rotation.z || r.w != l.rotation.w || s.x != l.scale.x ||
            s.y != l.scale.y || s.z != l.scale.z)
            result = 1;
    }
    // The chain ended sooner than the captured one, so a parent was removed.
    if (i != chain_.size()) return 2;
    // Left alone when something changed, so later calls keep reporting it until Capture runs
    // again.
    if (result == 0 && first) stamp_ = first->hierarchyStamp();
    return result;
}

// The object's user index says what type its user pointer has; both must be set together, or the
// cast reads the wrong type.
ColliderState* ResolveCollider(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    switch (static_cast<ObjectKind>(object->getUserIndex())) {
    case ObjectKind::Collider: return static_cast<ColliderState*>(object->getUserPointer());
    case ObjectKind::Body: {
        auto* b = static_cast<BodyState*>(object->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) return b->solids[childIndex];
        // An index that names no child, such as -1, falls back to the first solid.
        return b->solids[0];
    }
    default: return nullptr;
    }
}

std::unique_ptr<btConvexShape> BuildQueryShape(const QueryShape& q, btTransform& pose) {
    switch (q.kind) {
    case QueryShape::Kind::Sphere:
        pose = btTransform(btQuaternion::getIdentity(), ToBt(q.point0));
        return std::make_unique<btSphereShape>(std::fabs(q.radius));
    case QueryShape::Kind::Capsule: {
        Vector3 axis = q.point1 - q.point0;
        // Bullet's capsule runs along y, so up is turned onto the segment. Ends closer than about
        // 1e-6 give no usable direction and keep the identity rotation.
        Quaternion rot = axis.sqrMagnitude() > 1e-12f ? Quaternion::FromToRotation(Vector3::up, axis) : Quaternion::identity;
        pose = MakeTransform((q.point0 + q.point1) * 0.5f, rot);
        return std::make_unique<btCapsuleShape>(std::fabs(q.radius), axis.magnitude());
    }
    case QueryShape::Kind::Box: {
        Vector3 half{std::fabs(q.halfExtents.x), std::fabs(q.halfExtents.y), std::fabs(q.halfExtents.z)};
        pose = MakeTransform(q.point0, q.orientation);
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(BoxMargin(half));
        return box;
    }
    }
    return nullptr;
}

} // namespace engine::physics
