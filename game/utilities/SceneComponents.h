#pragma once
// Small components designers attach to scene objects.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <vector>

namespace Orvane::Utilities {

// Keeps this object at its target's world position (rotation and scale untouched).
class FollowTarget : public engine::Behaviour {
    ENGINE_COMPONENT(FollowTarget)
public:
    engine::Ref<engine::Transform> target;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

} // namespace Orvane::Utilities

namespace Utility {

// Makes the physics ignore collisions between one collider and a list of others.
class IgnoreCollider : public engine::Behaviour {
    ENGINE_COMPONENT(IgnoreCollider)
public:
    engine::Ref<engine::physics::Collider> thisCollider;
    std::vector<engine::Ref<engine::physics::Collider>> colliders;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
};

// Replaces one material slot of a mesh renderer; bound to events by designers.
class MeshMaterialSetter : public engine::Behaviour {
    ENGINE_COMPONENT(MeshMaterialSetter)
public:
    engine::Ref<engine::render::MeshRenderer> meshRenderer;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    void SetFirstMaterial(std::shared_ptr<engine::render::Material> material) { SetMaterial(0, std::move(material)); }
    void SetSecondMaterial(std::shared_ptr<engine::render::Material> material) { SetMaterial(1, std::move(material)); }
    void SetThirdMaterial(std::shared_ptr<engine::render::Material> material) { SetMaterial(2, std::move(material)); }
    void SetFourthMaterial(std::shared_ptr<engine::render::Material> material) { SetMaterial(3, std::move(material)); }
    void SetFifthMaterial(std::shared_ptr<engine::render::Material> material) { SetMaterial(4, std::move(material)); }

private:
    void SetMaterial(size_t slot, std::shared_ptr<engine::render::Material> material);
};

} // namespace Utility
