/*
 * Pushes a character on entry and on every stay while the volume is active, with a strength that
 * does not depend on distance.
 */
#include "game/ship/PointForceProcessor.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Transform.h"
#include "engine/kcc/CharacterController.h"

namespace Orvane::Map {

void PointForceProcessor::OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    push(controller);
}

void PointForceProcessor::OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData&) {
    push(controller);
}

void PointForceProcessor::push(engine::kcc::CharacterController& controller) const {
    if (!IsValid() || !IsActive.Get()) return;
    // Without a Point the volume's own position is the centre.
    engine::Vector3 from = Point ? Point->position() : transform()->position();
    engine::Vector3 offset = controller.Data().TargetPosition - from;
    float length = offset.magnitude();
    // A character right at the centre has no direction, so it gets no push instead of a division
    // by zero.
    engine::Vector3 dir = length > 1e-5f ? offset / length : engine::Vector3::zero;
    controller.AddExternalForce(dir * Force);
}

void PointForceProcessor::Reflect(engine::FieldVisitor& v) {
    v("Point", Point);
    v("Force", Force);
}

} // namespace Orvane::Map
