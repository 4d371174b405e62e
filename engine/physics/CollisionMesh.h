#pragma once
// Triangle geometry for mesh colliders, shared between colliders like a mesh asset. Indices
// come in threes; each must name a vertex. The physics world builds its search tree once per
// mesh and keeps it while any collider uses the mesh.
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class Mesh;
}

namespace engine::physics {

class CollisionMesh {
public:
    // Raises ArgumentException when the index count is not a multiple of three or an index is
    // outside the vertex list.
    CollisionMesh(std::vector<Vector3> vertices, std::vector<int> indices, std::string name = {});
    ~CollisionMesh();
    CollisionMesh(const CollisionMesh&) = delete;
    // The triangles of every sub-mesh of a render mesh, shared per mesh (per world) while
    // anything holds the result; named by the mesh's content path. Null with `error` set
    // for a null mesh or one without triangles.
    static std::shared_ptr<const CollisionMesh> FromRenderMesh(const std::shared_ptr<render::Mesh>& mesh,
                                                                std::string& error);
    CollisionMesh& operator=(const CollisionMesh&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
    // Local bounds of the vertices (empty mesh: zero bounds).
    const Bounds& bounds() const { return bounds_; }

    // Physics-side cache (the triangle tree); opaque outside the physics module.
    struct Cache;
    Cache& cache() const;

private:
    std::string name_;
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    Bounds bounds_;
    mutable std::unique_ptr<Cache> cache_;
};

} // namespace engine::physics
