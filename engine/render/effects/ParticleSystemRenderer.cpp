/*
 * Saves the draw settings after the base renderer's and measures the live particles of the
 * ParticleSystem on the same object afresh on each bounds call.
 */
#include "engine/render/effects/ParticleSystemRenderer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/effects/ParticleSystem.h"

#include <algorithm>

namespace engine::render {

void ParticleSystemRenderer::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    v("renderMode", renderMode);
    v("velocityScale", velocityScale);
    v("lengthScale", lengthScale);
}

Bounds ParticleSystemRenderer::localBounds() const {
    auto* system = GetComponent<ParticleSystem>();
    if (!system || system->particles().empty()) return Bounds();
    const auto& all = system->particles();
    // Seeded with a particle, so the box need not reach back to the origin.
    Bounds out(all[0].position, Vector3());
    float largest = 0;
    for (auto& p : all) {
        out.Encapsulate(p.position);
        largest = std::max(largest, p.size);
    }
    // Extents are half-widths: a largest size of 2 moves each face out by 1.
    out.extents = out.extents + Vector3(largest, largest, largest) * 0.5f;
    return out;
}

} // namespace engine::render
