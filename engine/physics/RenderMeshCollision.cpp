// Collision geometry from render meshes, made once per mesh while a collider holds it.
#include "engine/base/WorldLocal.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/render/Mesh.h"

#include <map>

namespace engine {

std::shared_ptr<const physics::CollisionMesh> physics::CollisionMesh::FromRenderMesh(const std::shared_ptr<render::Mesh>& mesh,
                                                                    std::string& error) {
    if (!mesh) {
        error = "no mesh to collide with";
        return nullptr;
    }
    auto triangles = mesh->triangles();
    if (triangles.empty()) {
        error = "the mesh '" + mesh->name + "' has no triangles to collide with";
        return nullptr;
    }
    struct Cache {
        std::map<const render::Mesh*, std::pair<std::weak_ptr<render::Mesh>, std::weak_ptr<const physics::CollisionMesh>>> made;
    };
    // The key is a bare address, which a new mesh may reuse once the old one is freed, so the
    // locked weak pointer must equal `mesh` before the entry counts. A first lookup creates an
    // empty entry, fails that test and falls through to the build.
    auto& entry = WorldStatic<Cache>().made[mesh.get()];
    if (entry.first.lock() == mesh)
        if (auto existing = entry.second.lock()) return existing;
    auto made = std::make_shared<const physics::CollisionMesh>(mesh->vertices(), std::move(triangles),
                                                      mesh->assetPath.empty() ? mesh->name : mesh->assetPath);
    // Both halves are held weakly: the cache keeps neither mesh nor geometry alive, and geometry
    // that no collider holds is built again.
    entry = {mesh, made};
    return made;
}

} // namespace engine
