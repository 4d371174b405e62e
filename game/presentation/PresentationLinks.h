#pragma once
// Small links designers put on objects: a legacy clip player their events can play and
// stop, and a mesh collider that takes its shape from the nearest one above it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine::physics {
class MeshCollider;
} // namespace engine::physics
namespace engine::render {
class Animation;
}

namespace Orvane::Presentation {

class AnimationUtil : public engine::Behaviour {
    ENGINE_COMPONENT(AnimationUtil)
public:
    engine::Ref<engine::render::Animation> Animation;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
    // The player's default clip; stopping stops all of its clips.
    void Play();
    void Stop();
};

class MeshColliderLinker : public engine::Behaviour {
    ENGINE_COMPONENT(MeshColliderLinker)
public:
    engine::Ref<engine::physics::MeshCollider> MeshCollider;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Shares the mesh of the first mesh collider on the parent or further up.
    void Awake() override;
};

} // namespace Orvane::Presentation
