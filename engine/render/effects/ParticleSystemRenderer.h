#pragma once
// Draws the particles of the ParticleSystem on its object as camera-facing quads (or
// stretched along their velocity). Data only here; the GL back end reads it.
#include "engine/render/Renderer.h"

namespace engine::render {

enum class ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3 };

class ParticleSystemRenderer : public Renderer {
    ENGINE_COMPONENT(ParticleSystemRenderer)
public:
    void Reflect(FieldVisitor& v) override;
    // Around the live particles, grown by half the largest size; in the simulation space.
    Bounds localBounds() const override;

    ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
};

} // namespace engine::render
