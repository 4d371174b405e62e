#pragma once
// Finds where a drawn cable is pulled across an obstacle: two rays along each segment, offset to
// either side of the cable by a few cable widths, that both strike one solid collider mean the
// cable is wrapped over it. Segments near either end never count, so a plug pressed against a
// wall does not break its own cable. The hit buffers are allocated once.
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

#include <array>
#include <functional>
#include <span>

namespace engine::physics {
class Collider;
} // namespace engine::physics
namespace engine::render {
class LineRenderer;
}

namespace Orvane::Stations {

struct WireBreakSettings {
    // Side offset of the rays, in cable widths.
    float breakingWidthBuffer = 2;
    // Metres around each end in which segments never break the cable.
    float breakingPlugDistanceBuffer = 1;
    int environmentLayerMask = 0;
};

class WireBreakProbe {
public:
    // Calls `onBreak(collider, point)` once for every breaking segment of `points` (ray-1 hit
    // point) and returns how many there were. `start` and `end` are the cable's ends; widths
    // are read at k / totalNodes (no line: width 0).
    int Check(std::span<const engine::Vector3> points, engine::Vector3 start, engine::Vector3 end, engine::Vector3 up,
              engine::Vector3 right, const engine::render::LineRenderer* widths, int totalNodes,
              const WireBreakSettings& settings, std::span<engine::physics::Collider* const> ignore,
              const std::function<void(engine::physics::Collider*, engine::Vector3)>& onBreak);

private:
    std::array<engine::physics::RaycastHit, 24> raycastHits{};
    std::array<engine::physics::RaycastHit, 24> extraRaycastHits{};
};

// The pose of a drawn cable's middle: for an odd point count the middle point, for an even one
// halfway between the two middle points; the direction runs from point m - 1 to point m.
struct WireMiddlePose {
    engine::Vector3 position;
    engine::Vector3 direction;
};
WireMiddlePose GetWireMiddlePose(std::span<const engine::Vector3> points);

} // namespace Orvane::Stations
