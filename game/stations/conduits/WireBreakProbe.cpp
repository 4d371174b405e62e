/*
 * Walks a drawn cable segment by segment to report solid colliders lying across both sides of it,
 * and works out the pose of the cable's middle. Check casts its two rays into two member buffers
 * that each segment overwrites, so hits must be used before the next segment is cast.
 * GetWireMiddlePose keeps no state and depends only on the points it is given.
 */
#include "game/stations/conduits/WireBreakProbe.h"

#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"

#include <algorithm>

namespace Orvane::Stations {

using engine::Vector3;

int WireBreakProbe::Check(std::span<const Vector3> points, Vector3 start, Vector3 end, Vector3 up, Vector3 right,
                          const engine::render::LineRenderer* widths, int totalNodes, const WireBreakSettings& settings,
                          std::span<engine::physics::Collider* const> ignore,
                          const std::function<void(engine::physics::Collider*, Vector3)>& onBreak) {
    int breaks = 0;
    // At least 1, so the width lookup below never divides by zero. Widths are sampled at a
    // segment's first node: k = 5 of 20 nodes reads the curve at 0.25.
    const float nodes = static_cast<float>(std::max(totalNodes, 1));
    const float buffer = settings.breakingPlugDistanceBuffer;
    auto nearEnd = [&](Vector3 p) { return Vector3::Distance(p, start) <= buffer || Vector3::Distance(p, end) <= buffer; };
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const Vector3 a = points[k], b = points[k + 1];
        if (nearEnd(a) || nearEnd(b)) continue;
        const float w = widths ? widths->WidthAt(engine::Mathf::Clamp01(static_cast<float>(k) / nodes)) : 0.0f;
        const Vector3 offset = (up + right) * (w * settings.breakingWidthBuffer);
        const Vector3 along = b - a;
        const float length = along.magnitude();
        // Coinciding points give no direction to cast along, and the division below needs a length
        // above zero.
        if (length <= 1e-5f) continue;
        const Vector3 direction = along / length;
        const int n1 = engine::physics::Physics::RaycastNonAlloc(a + offset, direction, raycastHits, length,
                                                        settings.environmentLayerMask);
        const int n2 = engine::physics::Physics::RaycastNonAlloc(a - offset, direction, extraRaycastHits, length,
                                                        settings.environmentLayerMask);
        for (int i = 0; i < n1; ++i) {
            engine::physics::Collider* c = raycastHits[static_cast<size_t>(i)].collider.Get();
            if (!c || c->isTrigger() || std::find(ignore.begin(), ignore.end(), c) != ignore.end()) continue;
            // Only the first n2 entries belong to this segment; later ones may be left from an
            // earlier cast.
            const bool bothSides = std::any_of(extraRaycastHits.begin(), extraRaycastHits.begin() + n2,
                                               [&](const engine::physics::RaycastHit& h) { return h.collider.Get() == c; });
            if (!bothSides) continue;
            ++breaks;
            onBreak(c, raycastHits[static_cast<size_t>(i)].point);
            // One break per segment, even when several colliders cross it.
            break;
        }
    }
    return breaks;
}

WireMiddlePose GetWireMiddlePose(std::span<const Vector3> points) {
    const size_t n = points.size();
    if (n == 0) return {Vector3::zero, Vector3::zero};
    if (n == 1) return {points[0], Vector3::zero};
    // Five points give m = 2 and the position points[2]; four also give m = 2, but a position
    // halfway between points[1] and points[2]. n is at least 2 here, so m - 1 is a valid index.
    const size_t m = n / 2;
    const Vector3 position = (n % 2 == 1) ? points[m] : points[m - 1] + (points[m] - points[m - 1]) * 0.5f;
    const Vector3 d = points[m] - points[m - 1];
    const float length = d.magnitude();
    return {position, length < 1e-5f ? Vector3::zero : d / length};
}

} // namespace Orvane::Stations
