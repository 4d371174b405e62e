#pragma once
// A force volume that pushes the characters inside away from a point (a negative Force pulls
// towards it), only while it is switched on. A room's vents switch theirs with the vents.
#include "engine/core/Ref.h"
#include "engine/kcc/Processor.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"

namespace engine {
class Transform;
}

namespace Orvane::Map {

class PointForceProcessor : public engine::net::NetworkBehaviour, public engine::kcc::IProcessor {
    ENGINE_COMPONENT(PointForceProcessor)
public:
    engine::Ref<engine::Transform> Point;
    float Force = 0;
    engine::net::Networked<bool> IsActive{this, "IsActive", false};

    void OnEnter(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void OnStay(engine::kcc::CharacterController& controller, engine::kcc::CharacterData& data) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void push(engine::kcc::CharacterController& controller) const;
};

} // namespace Orvane::Map
