#pragma once
// Capsule end points, child removal, bit and layer flags, and the runner's
// interpolation window.
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "game/utilities/NetworkLayer.h"
#include "game/utilities/PhysicsLayer.h"

#include <string>
#include <utility>

namespace Helpers::Physics {

class PhysicsUtil {
public:
    // World positions of the centres of the capsule's two end spheres, the one along the
    // positive axis first. An axis index outside 0..2 raises IndexOutOfRangeException.
    static std::pair<engine::Vector3, engine::Vector3> GetPoints(const Orvane::Layer::CapsuleCollider& coll);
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
    static Orvane::Layer::LayerMask Flag(Orvane::Layer::LayerMask mask, const std::string& layerName, bool value);
};

} // namespace Helpers::Bits

class ReflectionUtility {
public:
    // The runner's interpolation window: previous and current tick with the local alpha
    // on a server, the remote from and to ticks with the remote alpha otherwise.
    static void GetInterpolationData(const Orvane::Layer::NetworkRunner& runner, int& fromTick, int& toTick,
                                     float& alpha);
};
