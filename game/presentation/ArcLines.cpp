/*
 * Gives the arc effects' lines a common look: a bolt takes over its emitter line's material and
 * style settings, then receives its own width and a flat colour gradient. The functions keep no
 * state between calls, and a refused copy leaves the bolt untouched.
 */
#include "game/presentation/ArcLines.h"

#include "engine/log/Log.h"
#include "engine/render/LineRenderer.h"

#include <memory>

namespace Orvane::Presentation::ArcLines {

engine::Gradient SolidGradient(engine::Color color) {
    engine::Gradient g;
    g.SetKeys({engine::GradientColorKey(color, 0.0f), engine::GradientColorKey(color, 1.0f)},
              {engine::GradientAlphaKey(1.0f, 0.0f), engine::GradientAlphaKey(1.0f, 1.0f)});
    return g;
}

bool CopyLineSettings(const engine::render::LineRenderer* source, engine::render::LineRenderer* bolt, float width,
                      engine::Color color) {
    if (!source || !source->sharedMaterial() || !bolt) {
        engine::Debug::LogWarning("LineRenderer or source material missing. Arc may appear pink.");
        return false;
    }
    // The bolt gets a Material of its own, copied from the shared one, so later changes to the
    // bolt's material do not show on the source line.
    bolt->SetMaterial(std::make_shared<engine::render::Material>(*source->sharedMaterial()));
    bolt->widthMultiplier = width;
    bolt->widthCurve = engine::AnimationCurve::Constant(0, 1, width);
    bolt->numCapVertices = source->numCapVertices;
    bolt->numCornerVertices = source->numCornerVertices;
    bolt->textureMode = source->textureMode;
    bolt->alignment = source->alignment;
    bolt->shadowCastingMode = source->shadowCastingMode;
    bolt->receiveShadows = source->receiveShadows;
    bolt->loop = false;
    bolt->useWorldSpace = true;
    bolt->colorGradient = SolidGradient(color);
    return true;
}

} // namespace Orvane::Presentation::ArcLines
