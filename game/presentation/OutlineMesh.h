#pragma once
// An outline around an object, drawn by its outline renderers (a shell mesh with the outline
// material, authored beside the object's own renderers). Off until switched on.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

#include <vector>

namespace engine::render {
class Renderer;
}

namespace Orvane::FX {

class OutlineMesh : public engine::Behaviour {
    ENGINE_COMPONENT(OutlineMesh)
public:
    std::vector<engine::Ref<engine::render::Renderer>> outlineRenderers;

    void SetOutlineEnabled(bool on);
    bool IsOutlineEnabled() const { return isOn; }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;

private:
    void Apply();
    bool isOn = false;
};

} // namespace Orvane::FX
