#pragma once
// What the avatar's limb IK reads of the objects it reaches for: which hand takes a grab
// point, and where a player's hands and feet rest while it uses a station. The stations author
// them; the avatar reads them through IInteractable without knowing the stations.
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <cstdint>

namespace Orvane::Core {

enum class IKGrabType : std::int32_t { ClosestHand = 0, RightHand = 1, LeftHand = 2, BothHands = 3 };

// Each limb's resting place, any of them unset.
struct IKTargets {
    engine::Ref<engine::Transform> leftHand;
    engine::Ref<engine::Transform> rightHand;
    engine::Ref<engine::Transform> leftFoot;
    engine::Ref<engine::Transform> rightFoot;
    void Reflect(engine::FieldVisitor& v);
};

} // namespace Orvane::Core
