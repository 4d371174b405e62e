#pragma once
// A mesh renderer as data: the materials of its sub-meshes, in slot order. Each renderer
// holds its own array, so renderers that start with the same materials change apart.
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <utility>
#include <vector>

namespace engine::render {

class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    // A copy of this renderer's array: change it and assign it back with SetMaterials.
    std::vector<std::shared_ptr<Material>> materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> value) { materials_ = std::move(value); }

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

} // namespace engine::render
