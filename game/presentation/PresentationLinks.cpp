/*
 * Forwards play and stop calls to a legacy clip player, and gives a mesh collider the mesh of the
 * nearest collider above it when it wakes.
 */
#include "game/presentation/PresentationLinks.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/animation/Animation.h"

namespace Orvane::Presentation {

void AnimationUtil::Reflect(engine::FieldVisitor& v) { v("Animation", Animation); }

void AnimationUtil::Methods(engine::MethodList& m) {
    m("Play", &AnimationUtil::Play);
    m("Stop", &AnimationUtil::Stop);
}

void AnimationUtil::Play() {
    if (auto* a = Animation.Get()) a->Play();
}

void AnimationUtil::Stop() {
    if (auto* a = Animation.Get()) a->Stop();
}

void MeshColliderLinker::Reflect(engine::FieldVisitor& v) { v("MeshCollider", MeshCollider); }

void MeshColliderLinker::Awake() {
    engine::physics::MeshCollider* own = MeshCollider.Get();
    if (!own) return;
    // Starts at the parent, so a collider on this very object is not taken as the source. The
    // first one found ends the walk; with none above, the collider keeps its own mesh.
    for (engine::Transform* t = transform()->parent(); t; t = t->parent()) {
        if (auto* above = t->gameObject()->GetComponent<engine::physics::MeshCollider>()) {
            own->SetSharedMesh(above->sharedMesh());
            return;
        }
    }
}

} // namespace Orvane::Presentation
