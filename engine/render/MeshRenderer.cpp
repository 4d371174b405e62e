/*
 * Gives a mesh filter its own mesh copy on first request, and lets a mesh renderer take its bounds
 * from the filter on the same object.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"

namespace engine::render {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!ownMesh_ && sharedMesh) {
        auto copy = std::make_shared<Mesh>(*sharedMesh);
        copy->name = sharedMesh->name + " Instance";
        // The copy no longer stands for a content file, so it gives up the path.
        copy->assetPath.clear();
        sharedMesh = std::move(copy);
    }
    ownMesh_ = true;
    return sharedMesh;
}

Bounds MeshRenderer::localBounds() const {
    auto* filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
    return filter && filter->sharedMesh ? filter->sharedMesh->bounds() : Bounds();
}

} // namespace engine::render
