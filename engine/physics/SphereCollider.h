#pragma once
// The radius scales with the largest axis of the transform's scale.
#include "engine/physics/Collider.h"

namespace engine::physics {

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
public:
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 value);
    float radius() const { return radius_; }
    // Raises ArgumentOutOfRangeException for a negative or non-finite radius.
    void SetRadius(float value);

    ColliderShape shape() const override;
    void Reflect(FieldVisitor& v) override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

} // namespace engine::physics
