#pragma once
// An outline around an object, drawn by its outline renderers (a shell mesh with the outline
// material, authored beside the object's own renderers). Off until switched on. It has two
// styles: looking (the object the player aims at) and interest (one worth noticing nearby).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"

#include <vector>

namespace engine::render {
class Renderer;
}

namespace Orvane::FX {

class OutlineMesh : public engine::Behaviour {
    ENGINE_COMPONENT(OutlineMesh)
public:
    std::vector<engine::Ref<engine::render::Renderer>> outlineRenderers;
    engine::Color lookingColor{1, 1, 1, 1};
    float lookingWidth = 2.0f;
    engine::Color interestColor{1, 1, 1, 0.5f};
    float interestWidth = 1.0f;

    void SetOutlineEnabled(bool on);
    bool IsOutlineEnabled() const { return isOn; }
    // The style the outline renderers draw with; a change restyles them at once.
    void SetIsLooking(bool looking);
    bool IsLooking() const { return isLooking; }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;

private:
    void Apply();
    bool isOn = false;
    bool isLooking = true;
};

} // namespace Orvane::FX
