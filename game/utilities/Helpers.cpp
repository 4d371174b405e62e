/*
 * Small stateless helpers for capsule geometry, clearing a transform's children, editing single
 * mask bits and reading network interpolation data.
 */
#include "game/utilities/Helpers.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkRunner.h"

#include <cstdint>

namespace Helpers::Physics {

std::pair<engine::Vector3, engine::Vector3> PhysicsUtil::GetPoints(const engine::physics::CapsuleCollider& coll) {
    engine::Vector3 axis = engine::Vector3::zero;
    switch (coll.direction()) {
    case 0: axis.x = 1.0f; break;
    case 1: axis.y = 1.0f; break;
    case 2: axis.z = 1.0f; break;
    default: throw engine::IndexOutOfRangeException("Invalid Vector3 index!");
    }
    // Distance from the centre to each cap's centre: height 2 and radius 0.5 give 0.5. A height
    // below twice the radius makes it negative and swaps the two points.
    float s = coll.height() * 0.5f - coll.radius();
    const engine::Transform* tf = coll.transform();
    return {tf->TransformPoint(coll.center() + axis * s), tf->TransformPoint(coll.center() - axis * s)};
}

} // namespace Helpers::Physics

namespace Helpers::Common {

void CommonUtil::DestroyAllChildren(const engine::Transform& tf) {
    // Grandchildren are not visited here, and the parent's own object is not destroyed.
    for (auto* child : tf.Children()) engine::Object::Destroy(child->gameObject());
}

} // namespace Helpers::Common

namespace Helpers::Bits {

int BitUtil::OverrideBit(int self, int bitPosition, bool bitValue) {
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so such positions
    // throw, including a layer index of -1 passed by Flag.
    if (bitPosition < 0 || bitPosition > 31) throw engine::Exception("");
    std::uint32_t m = 1u << bitPosition;
    // Sets the bit, then flips it back off when bitValue is false: 5 with position 0 and false
    // goes 5, then 4.
    std::uint32_t result = (static_cast<std::uint32_t>(self) | m) ^ (bitValue ? 0u : m);
    return static_cast<int>(result);
}

engine::LayerMask BitUtil::Flag(engine::LayerMask mask, const std::string& layerName, bool value) {
    // The mask is a by-value copy, so callers must use the returned one.
    mask.value = OverrideBit(mask.value, engine::LayerMask::NameToLayer(layerName), value);
    return mask;
}

} // namespace Helpers::Bits

namespace Orvane::Utilities {

void ReflectionUtility::GetInterpolationData(const engine::net::NetworkRunner& runner, int& fromTick, int& toTick,
                                             float& alpha) {
    runner.GetInterpolationData(fromTick, toTick, alpha);
}

} // namespace Orvane::Utilities
