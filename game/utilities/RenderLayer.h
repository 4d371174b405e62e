#pragma once
// The render module as the base pieces use it: materials and mesh renderers with their
// per-renderer material array. Until engine/render provides these, this is their local
// form, named only through Orvane::Layer so that this header becomes a set of aliases of
// the module's types when it arrives.
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Orvane::Layer {

struct Material {
    std::string name;
};

class MeshRenderer : public engine::Component {
    ENGINE_COMPONENT(MeshRenderer)
public:
    // A copy of this renderer's material array: changing it and assigning it back
    // affects no other renderer sharing the same materials.
    std::vector<std::shared_ptr<Material>> materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> value) { materials_ = std::move(value); }

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

} // namespace Orvane::Layer
