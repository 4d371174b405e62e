/*
 * Describes colliders as plain shape data, answers geometric questions about them in world space,
 * and tells the physics world when they change. Setters store their value and call ShapeChanged,
 * which reaches the world only if the collider has one. shape() gives unscaled data read from the
 * current fields; ScaleGeometry applies the transform's scale to it, and worldCenter and
 * worldRotation place the result. Most queries therefore follow the transform as it is now, while
 * ClosestPoint may reuse the registered Bullet shape if its scale still matches.
 */
#include "engine/physics/Collider.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace engine::physics {

// Covers a collider that is destroyed while still registered: the world's record holds a plain
// pointer to it, which would be left dangling.
Collider::~Collider() {
    if (state_ && physicsWorld_) physicsWorld_->Unregister(this, false);
}

void Collider::OnEnable() { PhysicsWorld::Get(world()).Register(this); }

void Collider::OnDisable() {
    if (physicsWorld_) physicsWorld_->Unregister(this, true);
}

void Collider::DestroyNow() {
    if (physicsWorld_) physicsWorld_->Unregister(this, true);
}

// Without a physics world there is nothing to notify; the new value is simply read from the fields
// the next time shape() is called.
void Collider::ShapeChanged() {
    if (physicsWorld_) physicsWorld_->ColliderChanged(this);
}

void Collider::SetIsTrigger(bool value) {
    // Setting the same value again must not cost a change notice to the world.
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::SetExcludeLayers(LayerMask value) {
    if (excludeLayers_.value == value.value) return;
    excludeLayers_ = value;
    ShapeChanged();
}

void Collider::Reflect(FieldVisitor& v) {
    v("isTrigger", isTrigger_);
    v("excludeLayers", excludeLayers_);
}

// The nearest active object upward that has a body. Each object answers from its remembered
// lookups: contact messages ask this for every touching pair of every step.
Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object. An inactive object is skipped but does not
    // end the search, so a body above it can still be found.
    for (const GameObject* go = gameObject(); go; go = go->parentObject())
        if (go->activeInHierarchy())
            if (Rigidbody* rb = go->GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

Vector3 Collider::worldCenter() const {
    Transform* t = transform();
    // The offset is scaled, then rotated, then moved. Centre (0, 1, 0) under scale (1, 2, 1) at
    // position (5, 0, 0) without rotation gives (5, 2, 0).
    return t->position() + t->rotation() * Vector3::Scale(shape().center, t->lossyScale());
}

Quaternion Collider::worldRotation() const { return transform()->rotation(); }

Bounds Collider::bounds() const {
    Transform* t = transform();
    auto g = ScaleGeometry(shape(), t->lossyScale());
    Vector3 c = worldCenter();
    Quaternion q = t->rotation();
    Bounds b;
    switch (g.kind) {
    case ColliderShape::Kind::Box: {
        // The rotated half axes; adding their absolute components gives the enclosing box. Half
        // extents (2, 1, 1) turned 90 degrees about z give (0, 2, 0), (-1, 0, 0) and (0, 0, 1), so
        // the extents become (1, 2, 1).
        Vector3 ax = q * Vector3(g.halfExtents.x, 0, 0), ay = q * Vector3(0, g.halfExtents.y, 0),
                az = q * Vector3(0, 0, g.halfExtents.z);
        Vector3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                  std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
        b.center = c;
        b.extents = e;
        return b;
    }
    case ColliderShape::Kind::Sphere:
        b.center = c;
        b.extents = Vector3::one * g.radius;
        return b;
    case ColliderShape::Kind::Capsule: {
        Vector3 axis;
        axis[g.axis] = g.halfSegment;
        // The box around both cap centres, grown by the radius on every side; rotation does not
        // matter for the caps.
        Vector3 p0 = c + q * axis, p1 = c - q * axis, r = Vector3::one * g.radius;
        b.SetMinMax(Vector3::Min(p0, p1) - r, Vector3::Max(p0, p1) + r);
        return b;
    }
    case ColliderShape::Kind::Mesh:
    case ColliderShape::Kind::ConvexMesh: {
        if (g.empty) {
            b.center = c;
            return b;
        }
        bool first = true;
        // Transforms every vertex, which gives a tight box at a cost that grows with the mesh.
        for (auto& v : g.mesh->vertices()) {
            Vector3 w = c + q * Vector3::Scale(v, g.meshScale);
            // The first vertex replaces the default box, which would otherwise be included in the
            // result.
            if (first) b = Bounds(w, Vector3::zero);
            else b.Encapsulate(w);
            first = false;
        }
        return b;
    }
    }
    return b;
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
    ScaledGeometry g;
    std::unique_ptr<btCollisionShape> temp;
    const btCollisionShape* shapePtr = nullptr;
    // The registered shape has its scale built in, so it is reused only while that scale equals
    // the transform's exactly. Otherwise a temporary shape is made, and temp keeps it alive until
    // the query is done.
    if (state_ && state_->shape && state_->scale == transform()->lossyScale()) {
        g = state_->geometry;
        shapePtr = state_->shape.get();
    } else {
        temp = ShapeFor(*this, g);
        shapePtr = temp.get();
    }
    Vector3 c = worldCenter();
    Quaternion q = worldRotation();
    // Into the shape's frame: centred and unrotated, but not divided by scale, because the
    // geometry already contains it. The return line undoes the same two steps.
    Vector3 local = Quaternion::Inverse(q) * (position - c);
    return c + q * ClosestPointLocal(g, local, shapePtr);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const {
    // Leaves hitInfo untouched.
    if (!isActiveAndEnabled()) return false;
    return RaycastCollider(*this, ray, maxDistance, hitInfo);
}

// ---- Shapes ----

namespace {
void CheckSize(float v, const char* name) {
    // Zero passes; NaN and infinity fail the finite test. Setters call this before storing, so a
    // refused value leaves the collider as it was.
    if (!std::isfinite(v) || v < 0) throw ArgumentOutOfRangeException(std::string("The ") + name + " must be finite and not negative.", name);
}
} // namespace

void BoxCollider::SetCenter(Vector3 value) {
    center_ = value;
    ShapeChanged();
}
void BoxCollider::SetSize(Vector3 value) {
    // Negative sizes are let through because ScaleGeometry takes their magnitude.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        throw ArgumentOutOfRangeException("The size must be finite.", "size");
    size_ = value;
    ShapeChanged();
}
void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v("center", center_);
    v("size", size_);
}
ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

void SphereCollider::SetCenter(Vector3 value) {
    center_ = value;
    ShapeChanged();
}
void SphereCollider::SetRadius(float value) {
    CheckSize(value, "radius");
    radius_ = value;
    ShapeChanged();
}
void SphereCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v("center", center_);
    v("radius", radius_);
}
ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

void CapsuleCollider::SetCenter(Vector3 value) {
    center_ = value;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float value) {
    CheckSize(value, "radius");
    radius_ = value;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float value) {
    // A height below the diameter is accepted and stored as given; ScaleGeometry treats it as a
    // sphere.
    CheckSize(value, "height");
    height_ = value;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int value) {
    if (value < 0 || value > 2) throw ArgumentOutOfRangeException("The capsule direction must be 0, 1 or 2.", "direction");
    direction_ = value;
    ShapeChanged();
}
void CapsuleCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v("center", center_);
    v("radius", radius_);
    v("height", height_);
    v("direction", direction_);
}
ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}
// With radius 0.5, height 2 and scale 1 the ends lie 0.5 either side of the centre. When the
// height is no more than the diameter, both are the centre itself.
std::pair<Vector3, Vector3> CapsuleCollider::GetWorldEndPoints() const {
    auto g = ScaleGeometry(shape(), transform()->lossyScale());
    Vector3 axis;
    axis[g.axis] = g.halfSegment;
    Vector3 c = worldCenter();
    Quaternion q = worldRotation();
    return {c + q * axis, c - q * axis};
}
float CapsuleCollider::worldRadius() const { return ScaleGeometry(shape(), transform()->lossyScale()).radius; }

void MeshCollider::SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh) {
    // No test for an equal mesh, so setting the same one again still notifies the world.
    sharedMesh_ = std::move(mesh);
    ShapeChanged();
}
void MeshCollider::SetConvex(bool value) {
    if (convex_ == value) return;
    convex_ = value;
    ShapeChanged();
}
void MeshCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v("sharedMesh", sharedMesh_);
    v("convex", convex_);
}
ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = convex_ ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
    // The description shares ownership, so the mesh lives as long as any copy of it. A null mesh
    // is allowed and becomes empty geometry.
    s.mesh = sharedMesh_;
    return s;
}

// ---- Hits and collisions ----

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
// Looked up when asked, so it reflects the hierarchy now, not at the time of the hit.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

} // namespace engine::physics
