#pragma once
// Mesh drawing as data: a mesh filter holds the mesh, a mesh renderer draws it with one
// material per sub-mesh; a skinned mesh renderer holds its own mesh and bones.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace engine {
class Transform;
}

namespace engine::render {

class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter)
public:
    void Reflect(FieldVisitor& v) override;
    std::shared_ptr<Mesh> sharedMesh;
    // This filter's own mesh: the shared one is copied on first read.
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> value) {
        sharedMesh = std::move(value);
        ownMesh_ = true;
    }

private:
    bool ownMesh_ = false;
};

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
public:
    // The mesh of the filter on the same object.
    Bounds localBounds() const override;
};

class SkinnedMeshRenderer : public Renderer {
    ENGINE_COMPONENT(SkinnedMeshRenderer)
public:
    void Reflect(FieldVisitor& v) override;
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;
    bool updateWhenOffscreen = false;
    Bounds localBounds() const override { return sharedMesh ? sharedMesh->bounds() : Bounds(); }
};

} // namespace engine::render
