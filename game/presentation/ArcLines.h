#pragma once
// What the arc effects share about their lines: one colour along the whole line, and the
// look a bolt copies from its emitter's line.
#include "engine/core/Gradient.h"
#include "engine/math/Color.h"

namespace engine::render {
class LineRenderer;
}

namespace Orvane::Presentation::ArcLines {

// `color` at both ends, opaque at both ends.
engine::Gradient SolidGradient(engine::Color color);

// Gives `bolt` a copy of the source's material and its look, `width` as its width and one
// colour along it; false (with a warning) when the source, its material or the bolt is missing.
bool CopyLineSettings(const engine::render::LineRenderer* source, engine::render::LineRenderer* bolt, float width,
                      engine::Color color);

} // namespace Orvane::Presentation::ArcLines
