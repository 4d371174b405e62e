/*
 * Moves an object along with a target, switches off collisions between chosen colliders and swaps
 * single materials on a mesh renderer. The three components share no state. Their Reflect methods
 * hand the reference fields to the visitor, and the material setters all funnel into one
 * slot-based method.
 */
#include "game/utilities/SceneComponents.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/render/RenderAssets.h"
#include "engine/physics/Physics.h"

void Orvane::Utilities::FollowTarget::Update() {
    if (auto* t = target.Get()) transform()->SetPosition(t->position());
}

void Utility::IgnoreCollider::Start() {
    // The list is read only here, so colliders added after Start are not picked up.
    for (auto& other : colliders) engine::physics::Physics::IgnoreCollision(thisCollider.Get(), other.Get());
}

void Utility::MeshMaterialSetter::Methods(engine::MethodList& m) {
    m("SetFirstMaterial", &MeshMaterialSetter::SetFirstMaterial);
    m("SetSecondMaterial", &MeshMaterialSetter::SetSecondMaterial);
    m("SetThirdMaterial", &MeshMaterialSetter::SetThirdMaterial);
    m("SetFourthMaterial", &MeshMaterialSetter::SetFourthMaterial);
    m("SetFifthMaterial", &MeshMaterialSetter::SetFifthMaterial);
}

void Utility::MeshMaterialSetter::SetMaterial(size_t slot, std::shared_ptr<engine::render::Material> material) {
    // An unset reference is filled from this object's own components on first use, then kept.
    if (!meshRenderer) meshRenderer = GetComponent<engine::render::MeshRenderer>();
    auto* renderer = meshRenderer.Get();
    if (!renderer) return;
    auto materials = renderer->materials();
    // Slots are never added: with three materials, slot 3 (SetFourthMaterial) changes nothing.
    if (materials.size() <= slot) return;
    materials[slot] = std::move(material);
    renderer->SetMaterials(std::move(materials));
}

void Orvane::Utilities::FollowTarget::Reflect(engine::FieldVisitor& v) {
    v("target", target);
}

void Utility::IgnoreCollider::Reflect(engine::FieldVisitor& v) {
    v("thisCollider", thisCollider);
    v("colliders", colliders);
}

void Utility::MeshMaterialSetter::Reflect(engine::FieldVisitor& v) {
    v("meshRenderer", meshRenderer);
}
