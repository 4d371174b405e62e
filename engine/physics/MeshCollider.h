#pragma once
// A triangle mesh. Concave meshes are for static geometry and kinematic bodies; a convex
// collider uses the mesh's convex hull and can also move with a dynamic body (a concave mesh
// on a dynamic body is simulated as its hull and logs a warning once).
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

#include <memory>

namespace engine::physics {

class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)
public:
    const std::shared_ptr<const CollisionMesh>& sharedMesh() const { return sharedMesh_; }
    void SetSharedMesh(std::shared_ptr<const CollisionMesh> mesh);
    bool convex() const { return convex_; }
    void SetConvex(bool value);

    ColliderShape shape() const override;
    void Reflect(FieldVisitor& v) override;

private:
    std::shared_ptr<const CollisionMesh> sharedMesh_;
    bool convex_ = false;
};

} // namespace engine::physics
