/*
 * Edits a line's points with index checks and derives its width ramp and bounding box from the
 * stored points and width curve.
 */
#include "engine/render/LineRenderer.h"

#include "engine/base/Exceptions.h"

#include <algorithm>

namespace engine::render {

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(0, count))); }

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount())
        throw IndexOutOfRangeException("position " + std::to_string(index) + " of " + std::to_string(positionCount()));
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount())
        throw IndexOutOfRangeException("position " + std::to_string(index) + " of " + std::to_string(positionCount()));
    positions_[static_cast<size_t>(index)] = position;
}

void LineRenderer::SetWidths(float start, float end) {
    // WidthAt multiplies the curve by this, so a leftover 2 would turn a requested width of 0.5
    // into 1.
    widthMultiplier = 1.0f;
    widthCurve = AnimationCurve::Linear(0, start, 1, end);
}

Bounds LineRenderer::localBounds() const {
    if (positions_.empty()) return Bounds();
    // Starts at the first point so that the origin is not pulled into the box.
    Bounds out(positions_[0], Vector3());
    for (auto& p : positions_) out.Encapsulate(p);
    float widest = 0;
    for (auto& key : widthCurve.keys()) widest = std::max(widest, key.value);
    if (widthCurve.keys().empty()) widest = 0;
    // Keys of 0.2 and 0.4 with multiplier 2 grow the box by 0.4 on each side.
    float half = widest * widthMultiplier * 0.5f;
    out.extents = out.extents + Vector3(half, half, half);
    return out;
}

} // namespace engine::render
