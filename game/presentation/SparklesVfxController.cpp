/*
 * Forwards start, stop and colour calls to one particle system, looking the reference up on each
 * call and skipping a missing one.
 */
#include "game/presentation/SparklesVfxController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/render/effects/ParticleSystem.h"

namespace Vellora::ZRT {

void SparklesVfxController::Reflect(engine::FieldVisitor& v) { v("highlightParticles", highlightParticles); }

// Lists the two calls without arguments under their names; the colour change is left to C++
// callers.
void SparklesVfxController::Methods(engine::MethodList& m) {
    m("StartSparkles", &SparklesVfxController::StartSparkles);
    m("StopSparkles", &SparklesVfxController::StopSparkles);
}

void SparklesVfxController::StartSparkles() {
    if (auto* p = highlightParticles.Get()) p->Play();
}

void SparklesVfxController::StopSparkles() {
    auto* p = highlightParticles.Get();
    if (p && p->isPlaying()) p->Stop(true, engine::render::ParticleSystemStopBehavior::StopEmitting);
}

void SparklesVfxController::ChangeSparklesColor(engine::Color startColor, engine::Color endColor) {
    // Sets the start colour only, so particles already in the air keep theirs.
    if (auto* p = highlightParticles.Get()) p->main.startColor = engine::render::MinMaxGradient(startColor, endColor);
}

} // namespace Vellora::ZRT
