#pragma once
// The sparkles that point a player at the tool or place to use next. Stations start and
// stop them; without a particle system every call does nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine::render {
class ParticleSystem;
}

namespace Vellora::ZRT {

class SparklesVfxController : public engine::Behaviour {
    ENGINE_COMPONENT(SparklesVfxController)
public:
    engine::Ref<engine::render::ParticleSystem> highlightParticles;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    void StartSparkles();
    // Stops emitting, children included; the sparkles in the air fade out.
    void StopSparkles();
    // Each new particle starts at a colour drawn between the two.
    void ChangeSparklesColor(engine::Color startColor, engine::Color endColor);
};

} // namespace Vellora::ZRT
