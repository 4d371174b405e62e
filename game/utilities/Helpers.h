#pragma once
// Capsule end points, child removal, bit and layer flags, and the runner's
// interpolation window.
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/assets/LayerMask.h"

#include <string>
#include <utility>

namespace engine::net {
class NetworkRunner;
}

namespace Helpers::Physics {

class PhysicsUtil {
public:
    // World positions of the centres of the capsule's two end spheres, the one along the
    // positive axis first: the transform (scale included) applied to the local points.
    static std::pair<engine::Vector3, engine::Vector3> GetPoints(const engine::physics::CapsuleCollider& coll);
};

} // namespace Helpers::Physics

namespace Helpers::Common {

class CommonUtil {
public:
    // Destroys every direct child's object (at the end of the frame, like any destroy).
    static void DestroyAllChildren(const engine::Transform& tf);
};

} // namespace Helpers::Common

namespace Helpers::Bits {

class BitUtil {
public:
    // `self` with the bit set or cleared; a position outside 0..31 raises.
    static int OverrideBit(int self, int bitPosition, bool bitValue);
    // The mask with the named layer's bit set or cleared; an unknown layer raises.
    static engine::LayerMask Flag(engine::LayerMask mask, const std::string& layerName, bool value);
};

} // namespace Helpers::Bits

namespace Orvane::Utilities {

class ReflectionUtility {
public:
    // The runner's interpolation window: the previous and the current tick with the
    // fraction of the next tick the frame has reached. Shared mode keeps no separate
    // window for remote state, so a server and a client read the same one.
    static void GetInterpolationData(const engine::net::NetworkRunner& runner, int& fromTick, int& toTick,
                                     float& alpha);
};

} // namespace Orvane::Utilities
