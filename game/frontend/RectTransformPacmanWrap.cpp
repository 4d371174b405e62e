/*
 * Moves a UI rectangle to the opposite side of a zone when it leaves. Awake caches the zone's
 * padded edges, TryWrap measures the target in the zone's space, and ComputeShifts turns centre
 * and half-extents into one shift per axis, left in public fields along with the wrap flags.
 */
#include "game/frontend/RectTransformPacmanWrap.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Frontend {

void RectTransformPacmanWrap::Reflect(engine::FieldVisitor& v) {
    v("_TriggerMode", _TriggerMode);
    v("_WrapX", _WrapX);
    v("_WrapY", _WrapY);
    v("_Padding", _Padding);
    v("_SymmetricWrap", _SymmetricWrap);
}

void RectTransformPacmanWrap::Awake() {
    _RectTransform = engine::ui::RectTransform::Require(gameObject());
    _ParentRectangle = _RectTransform.Get()->rect();
    // The edges are worked out once, so a later change of padding or size does not move them.
    _LeftBoundary = _ParentRectangle.xMin() - _Padding.x;
    _RightBoundary = _ParentRectangle.xMax() + _Padding.x;
    _BottomBoundary = _ParentRectangle.yMin() - _Padding.y;
    _TopBoundary = _ParentRectangle.yMax() + _Padding.y;
}

// With edges -100 and 100 and half-extent 10, FullyOutside moves a centre at 111 by -221 to -110,
// just outside the left edge. BoundaryCross moves 95 by -185 to -90, just inside it. EPSILON keeps
// an object resting on an edge from wrapping back.
float RectTransformPacmanWrap::AxisShift(float c, float e, float low, float high) const {
    switch (_TriggerMode) {
    case TriggerMode::FullyOutside:
        if (c - e > high + EPSILON) return low - (c + e);
        if (c + e < low - EPSILON) return high - (c - e);
        return 0;
    case TriggerMode::BoundaryCross:
        if (c + e > high + EPSILON) return low - (c - e);
        if (c - e < low - EPSILON) return high - (c + e);
        return 0;
    case TriggerMode::ToroidalCenter: {
        const float span = high - low;
        // An empty or inverted span also stops here, before the division below.
        if (span <= EPSILON || (c <= high + EPSILON && c >= low - EPSILON)) return 0;
        const float t = c - low;
        // floor keeps the remainder positive on the low side too. With edges -100 and 100, centre
        // 130 gives 230, then 30, and lands on -70.
        const float repeated = t - std::floor(t / span) * span;
        return low + std::clamp(repeated, 0.0f, span) - c;
    }
    }
    return 0;
}

void RectTransformPacmanWrap::ComputeShifts(engine::Vector2 c, engine::Vector2 e) {
    horizontalShiftAmount = _WrapX ? AxisShift(c.x, e.x, _LeftBoundary, _RightBoundary) : 0;
    verticalShiftAmount = _WrapY ? AxisShift(c.y, e.y, _BottomBoundary, _TopBoundary) : 0;
    // Recorded before mirroring, so a mirrored shift does not count as a wrap.
    didWrapHorizontally = horizontalShiftAmount != 0;
    didWrapVertically = verticalShiftAmount != 0;
    if (!_SymmetricWrap) return;
    // A wrap on one axis mirrors the position on the other about the zone's centre.
    if (didWrapVertically) horizontalShiftAmount += _LeftBoundary + _RightBoundary - 2 * c.x;
    if (didWrapHorizontally) verticalShiftAmount += _BottomBoundary + _TopBoundary - 2 * c.y;
}

void RectTransformPacmanWrap::TryWrap(engine::ui::RectTransform* target) {
    auto* zone = _RectTransform.Get();
    if (!target || !zone) return;
    const auto corners = target->GetWorldCorners();
    // Starts inverted so that the first corner sets both bounds; a rotated target yields its
    // enclosing box.
    engine::Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const auto& corner : corners) {
        const engine::Vector3 p = zone->transform()->InverseTransformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    ComputeShifts((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    if (horizontalShiftAmount == 0 && verticalShiftAmount == 0) return;
    engine::Vector3 at = target->transform()->localPosition();
    at.x += horizontalShiftAmount;
    at.y += verticalShiftAmount;
    target->transform()->SetLocalPosition(at);
}

} // namespace Orvane::Frontend
